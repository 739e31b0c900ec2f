// A glide2x.dll for a machine without a Voodoo Graphics board: the library
// loads and answers, but finds no board. Every other call does nothing.
#include <windows.h>

#include "glide2x.h"

extern "C" {

// Empty, but it must be exported: Windows refuses to load a DLL that imports a name it cannot
// find, and the plug-in would then fail before it could report the absent board.
void GLIDE_CALL grGlideInit(void) {}
// Clears the record as well as returning FALSE, so a caller that ignores the result still reads
// zero boards. A null pointer is accepted.
FxBool GLIDE_CALL grSstQueryHardware(GrHwConfiguration* config) {
  if (config) ZeroMemory(config, sizeof *config);
  return FALSE;
}
void GLIDE_CALL grSstSelect(int) {}
// Refuses as well, so a caller that skips the hardware query still cannot open a display.
FxBool GLIDE_CALL grSstWinOpen(FxU32, GrScreenResolution_t, GrScreenRefresh_t, GrColorFormat_t,
                               GrOriginLocation_t, int, int) {
  return FALSE;
}
void GLIDE_CALL grGlideShutdown(void) {}
void GLIDE_CALL grBufferClear(GrColor_t, GrAlpha_t, FxU16) {}
void GLIDE_CALL grBufferSwap(int) {}
void GLIDE_CALL grColorCombine(GrCombineFunction_t, GrCombineFactor_t, GrCombineLocal_t,
                               GrCombineOther_t, FxBool) {}
void GLIDE_CALL grColorMask(FxBool, FxBool) {}
void GLIDE_CALL grCullMode(GrCullMode_t) {}
void GLIDE_CALL grDepthBufferMode(GrDepthBufferMode_t) {}
void GLIDE_CALL grDepthBufferFunction(GrCmpFnc_t) {}
void GLIDE_CALL grDepthMask(FxBool) {}
void GLIDE_CALL grDrawTriangle(const GrVertex*, const GrVertex*, const GrVertex*) {}
void GLIDE_CALL grDrawPolygonVertexList(int, const GrVertex*) {}
void GLIDE_CALL grTexCombineFunction(GrChipID_t, GrTextureCombineFnc_t) {}
void GLIDE_CALL guColorCombineFunction(GrColorCombineFnc_t) {}
void GLIDE_CALL guDrawTriangleWithClip(const GrVertex*, const GrVertex*, const GrVertex*) {}
// Both file calls fail without writing to the Gu3dfInfo, so its contents stay whatever the caller
// had there.
FxBool GLIDE_CALL gu3dfGetInfo(const char*, Gu3dfInfo*) { return FALSE; }
FxBool GLIDE_CALL gu3dfLoad(const char*, Gu3dfInfo*) { return FALSE; }
GrMipMapId_t GLIDE_CALL guTexAllocateMemory(GrChipID_t, FxU8, int, int, GrTextureFormat_t,
                                            GrMipMapMode_t, GrLOD_t, GrLOD_t, GrAspectRatio_t,
                                            GrTextureClampMode_t, GrTextureClampMode_t,
                                            GrTextureFilterMode_t, GrTextureFilterMode_t, float,
                                            FxBool) {
  // The null handle says that no texture memory was given out.
  return GR_NULL_MIPMAP_HANDLE;
}
void GLIDE_CALL guTexDownloadMipMap(GrMipMapId_t, const void*, const GuNccTable*) {}
void GLIDE_CALL guTexSource(GrMipMapId_t) {}
// Returns FALSE and leaves the destination buffer untouched.
FxBool GLIDE_CALL grLfbReadRegion(GrBuffer_t, FxU32, FxU32, FxU32, FxU32, FxU32, void*) {
  return FALSE;
}

}  // extern "C"
