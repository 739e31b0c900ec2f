// Our own declarations of the Glide 2.x calls, records and constants that
// the pack's 3D plug-ins use, and that our software glide2x.dll provides.
// Only this subset exists; the binary layout and the calling convention are
// those of the 3Dfx library, so a plug-in built against this header also
// runs on a real board's glide2x.dll or on any wrapper of it.
//
// Platform-free: the software rasteriser and its native tests include it too.
#pragma once

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
// The callee pops its arguments under __stdcall on 32-bit Windows, so a prototype whose argument
// count or widths differ from the DLL's leaves the caller's stack pointer wrong after the call.
#define GLIDE_CALL __stdcall
#else
#define GLIDE_CALL
#endif

typedef uint32_t FxU32;
typedef int32_t FxI32;
// An int, not a bool: callers may pass any nonzero value as true, which is why the DLL tests flags
// against FALSE rather than TRUE.
typedef int FxBool;
typedef uint8_t FxU8;
typedef uint16_t FxU16;
// The byte order is the one named to grSstWinOpen. Under GR_COLORFORMAT_RGBA, 0x11223344 has red
// 11, green 22, blue 33 and alpha 44, and our DLL turns it into ARGB 0x44112233.
typedef FxU32 GrColor_t;
typedef FxU8 GrAlpha_t;
typedef FxU32 GrMipMapId_t;

// Every enumeration travels as a 4-byte value.
typedef FxI32 GrScreenResolution_t, GrScreenRefresh_t, GrColorFormat_t, GrOriginLocation_t,
    GrChipID_t, GrDepthBufferMode_t, GrCmpFnc_t, GrCullMode_t, GrCombineFunction_t,
    GrCombineFactor_t, GrCombineLocal_t, GrCombineOther_t, GrColorCombineFnc_t,
    GrTextureCombineFnc_t, GrMipMapMode_t, GrLOD_t, GrAspectRatio_t, GrTextureFormat_t,
    GrTextureClampMode_t, GrTextureFilterMode_t, GrBuffer_t;

// The four colour formats must stay contiguous: grSstWinOpen accepts them by a range test from
// ARGB to BGRA.
enum {
  GR_RESOLUTION_640x480 = 7,
  GR_REFRESH_60Hz = 0,
  GR_COLORFORMAT_ARGB = 0, GR_COLORFORMAT_ABGR = 1, GR_COLORFORMAT_RGBA = 2, GR_COLORFORMAT_BGRA = 3,
  GR_ORIGIN_UPPER_LEFT = 0, GR_ORIGIN_LOWER_LEFT = 1,
  GR_TMU0 = 0, GR_TMU1 = 1, GR_TMU2 = 2, GR_FBI = 3,
};

enum {
  GR_DEPTHBUFFER_DISABLE = 0, GR_DEPTHBUFFER_ZBUFFER = 1, GR_DEPTHBUFFER_WBUFFER = 2,
  GR_DEPTHBUFFER_ZBUFFER_COMPARE_TO_BIAS = 3, GR_DEPTHBUFFER_WBUFFER_COMPARE_TO_BIAS = 4,
};

// The values are bit masks: 1 passes less, 2 equal, 4 greater. depthPasses shifts the code right
// by 0, 1 or 2 for those relations and tests the low bit, so LEQUAL (3) passes an equal depth (3
// >> 1 is odd) and fails a greater one (3 >> 2 is 0). Renumbering would break the test.
enum {
  GR_CMP_NEVER = 0, GR_CMP_LESS = 1, GR_CMP_EQUAL = 2, GR_CMP_LEQUAL = 3,
  GR_CMP_GREATER = 4, GR_CMP_NOTEQUAL = 5, GR_CMP_GEQUAL = 6, GR_CMP_ALWAYS = 7,
};

// NEGATIVE culls a negative signed area, POSITIVE culls zero and positive.
enum { GR_CULL_DISABLE = 0, GR_CULL_NEGATIVE = 1, GR_CULL_POSITIVE = 2 };

// In combine() the sum is clamped to 0..255 before any inversion. For
// SCALE_OTHER_MINUS_LOCAL_ADD_LOCAL with other 200, local 100 and factor 128, the scaled
// difference is (100 * 129) >> 8 = 50, giving 150. The last code is hexadecimal, so it is 16 and
// not the successor of 9.
enum {
  GR_COMBINE_FUNCTION_ZERO = 0,
  GR_COMBINE_FUNCTION_LOCAL = 1,
  GR_COMBINE_FUNCTION_LOCAL_ALPHA = 2,
  GR_COMBINE_FUNCTION_SCALE_OTHER = 3,
  GR_COMBINE_FUNCTION_SCALE_OTHER_ADD_LOCAL = 4,
  GR_COMBINE_FUNCTION_SCALE_OTHER_ADD_LOCAL_ALPHA = 5,
  GR_COMBINE_FUNCTION_SCALE_OTHER_MINUS_LOCAL = 6,
  GR_COMBINE_FUNCTION_SCALE_OTHER_MINUS_LOCAL_ADD_LOCAL = 7,
  GR_COMBINE_FUNCTION_SCALE_OTHER_MINUS_LOCAL_ADD_LOCAL_ALPHA = 8,
  GR_COMBINE_FUNCTION_SCALE_MINUS_LOCAL_ADD_LOCAL = 9,
  GR_COMBINE_FUNCTION_SCALE_MINUS_LOCAL_ADD_LOCAL_ALPHA = 0x10,
};

// Factors are x / 255.
enum {
  // Adding 8 to a factor gives its complement: ZERO becomes ONE, LOCAL (1) becomes ONE_MINUS_LOCAL
  // (9). The rasteriser's combine() takes the LOD fraction as 0, so its complement is 255.
  GR_COMBINE_FACTOR_ZERO = 0, GR_COMBINE_FACTOR_LOCAL = 1, GR_COMBINE_FACTOR_OTHER_ALPHA = 2,
  GR_COMBINE_FACTOR_LOCAL_ALPHA = 3, GR_COMBINE_FACTOR_TEXTURE_ALPHA = 4,
  GR_COMBINE_FACTOR_LOD_FRACTION = 5, GR_COMBINE_FACTOR_ONE = 8,
  GR_COMBINE_FACTOR_ONE_MINUS_LOCAL = 9, GR_COMBINE_FACTOR_ONE_MINUS_OTHER_ALPHA = 0xA,
  GR_COMBINE_FACTOR_ONE_MINUS_LOCAL_ALPHA = 0xB, GR_COMBINE_FACTOR_ONE_MINUS_TEXTURE_ALPHA = 0xC,
  GR_COMBINE_FACTOR_ONE_MINUS_LOD_FRACTION = 0xD,
};

// combine() feeds zero as the local colour for GR_COMBINE_LOCAL_DEPTH.
enum { GR_COMBINE_LOCAL_ITERATED = 0, GR_COMBINE_LOCAL_CONSTANT = 1, GR_COMBINE_LOCAL_DEPTH = 2 };
enum { GR_COMBINE_OTHER_ITERATED = 0, GR_COMBINE_OTHER_TEXTURE = 1, GR_COMBINE_OTHER_CONSTANT = 2 };

// guColorCombineFunction shorthands that the plug-ins use.
enum {
  GR_COLORCOMBINE_ZERO = 0,
  GR_COLORCOMBINE_CCRGB = 1,              // constant colour
  GR_COLORCOMBINE_ITRGB = 2,              // iterated (Gouraud)
  GR_COLORCOMBINE_DECAL_TEXTURE = 4,      // the texel
  GR_COLORCOMBINE_TEXTURE_TIMES_CCRGB = 5,
  GR_COLORCOMBINE_TEXTURE_TIMES_ITRGB = 6,
  GR_COLORCOMBINE_ONE = 0x10,
};

enum {
  GR_TEXTURECOMBINE_ZERO = 0, GR_TEXTURECOMBINE_DECAL = 1, GR_TEXTURECOMBINE_OTHER = 2,
  GR_TEXTURECOMBINE_ADD = 3, GR_TEXTURECOMBINE_MULTIPLY = 4, GR_TEXTURECOMBINE_SUBTRACT = 5,
  GR_TEXTURECOMBINE_ONE = 0xA,
};

enum { GR_MIPMAP_DISABLE = 0, GR_MIPMAP_NEAREST = 1, GR_MIPMAP_NEAREST_DITHER = 2 };
// A bit mask, so BOTH is EVEN | ODD.
enum { GR_MIPMAPLEVELMASK_EVEN = 1, GR_MIPMAPLEVELMASK_ODD = 2, GR_MIPMAPLEVELMASK_BOTH = 3 };
enum { GR_TEXTURECLAMP_WRAP = 0, GR_TEXTURECLAMP_CLAMP = 1 };
enum { GR_TEXTUREFILTER_POINT_SAMPLED = 0, GR_TEXTUREFILTER_BILINEAR = 1 };

// LOD codes name the long side: the small LOD has the larger number.
enum {
  // The long side is 256 >> code, so code 3 is 32 texels. Walking from the largest level to the
  // smallest therefore counts upwards.
  GR_LOD_256 = 0, GR_LOD_128 = 1, GR_LOD_64 = 2, GR_LOD_32 = 3, GR_LOD_16 = 4,
  GR_LOD_8 = 5, GR_LOD_4 = 6, GR_LOD_2 = 7, GR_LOD_1 = 8,
};

// Width x height.
enum {
  // Code 3 is square; each step away from it halves the short side. GR_LOD_64 with GR_ASPECT_4x1
  // is 64 x 16, and with GR_ASPECT_1x4 it is 16 x 64.
  GR_ASPECT_8x1 = 0, GR_ASPECT_4x1 = 1, GR_ASPECT_2x1 = 2, GR_ASPECT_1x1 = 3,
  GR_ASPECT_1x2 = 4, GR_ASPECT_1x4 = 5, GR_ASPECT_1x8 = 6,
};

// Codes of 8 and above have two bytes per texel.
enum {
  GR_TEXFMT_RGB_332 = 0, GR_TEXFMT_YIQ_422 = 1, GR_TEXFMT_ALPHA_8 = 2, GR_TEXFMT_INTENSITY_8 = 3,
  GR_TEXFMT_ALPHA_INTENSITY_44 = 4, GR_TEXFMT_P_8 = 5, GR_TEXFMT_ARGB_8332 = 8,
  GR_TEXFMT_AYIQ_8422 = 9, GR_TEXFMT_RGB_565 = 0xA, GR_TEXFMT_ARGB_1555 = 0xB,
  GR_TEXFMT_ARGB_4444 = 0xC, GR_TEXFMT_ALPHA_INTENSITY_88 = 0xD, GR_TEXFMT_AP_88 = 0xE,
};

enum {
  GR_BUFFER_FRONTBUFFER = 0, GR_BUFFER_BACKBUFFER = 1, GR_BUFFER_AUXBUFFER = 2,
  GR_BUFFER_DEPTHBUFFER = 3, GR_BUFFER_ALPHABUFFER = 4, GR_BUFFER_TRIPLEBUFFER = 5,
};

// guTexAllocateMemory returns this when there is no board, and guTexSource ignores it, leaving the
// previous texture current.
#define GR_NULL_MIPMAP_HANDLE ((GrMipMapId_t)0xFFFFFFFFu)

// Coordinates come already divided by w, because s/w, t/w and 1/w are linear across the screen
// while s and t are not.
struct GrTmuVertex {
  float sow, tow, oow;
};

// The screen vertex: 60 bytes of floats.
struct GrVertex {
  float x, y;          // screen pixels
  float z;             // ignored
  float r, g, b;       // 0..255
  float ooz;           // 65535 / z: larger is nearer
  float a;             // 0..255
  // The W-buffer code runs opposite to ooz: wDepthCode gives 4095 for 0.5 and 8191 for 0.25, so
  // nearer is smaller. A depth function that suits one buffer must be reversed for the other.
  float oow;           // 1 / w: the W-buffer and perspective-correct texturing
  GrTmuVertex tmuvtx[2];
};

struct GrTexInfo {
  GrLOD_t smallLod;
  GrLOD_t largeLod;
  GrAspectRatio_t aspectRatio;
  GrTextureFormat_t format;
  void* data;
};

typedef int16_t FxI16;

// Decoding table of the YIQ formats: each channel = Y[y] + I[i].c + Q[q].c.
struct GuNccTable {
  // Sixteen entries serve a 4-bit y, and four rows each serve a 2-bit i and q. The second index of
  // iRGB and qRGB is the channel; their entries are signed because an offset may lower it.
  FxU8 yRGB[16];
  FxI16 iRGB[4][3];
  FxI16 qRGB[4][3];
  FxU32 packed_data[12];
};

struct Gu3dfHeader {
  FxU32 width, height;      // of the largest level
  GrLOD_t small_lod, large_lod;
  GrAspectRatio_t aspect_ratio;
  GrTextureFormat_t format;
};

// The header's format tells which member applies. The palette is the larger, so it fixes the union
// at 1024 bytes.
union GuTexTable {
  GuNccTable nccTable;
  FxU32 palette[256];       // 0x00RRGGBB
};

// Filled in two steps: gu3dfGetInfo reads the header, the caller points data at a large enough
// buffer, then gu3dfLoad opens the file again and loads it.
struct Gu3dfInfo {
  Gu3dfHeader header;
  GuTexTable table;
  void* data;               // the caller's buffer of mem_required bytes
  FxU32 mem_required;
};

struct GrTmuConfig {
  FxI32 tmuRev;
  FxI32 tmuRam;             // MB
};

struct GrVoodooConfig {
  FxI32 fbRam;              // MB
  FxI32 fbiRev;
  FxI32 nTexelfx;
  FxBool sliDetect;
  // Our DLL reports one TMU and fills entry 0 only; entry 1 stays zeroed.
  GrTmuConfig tmuConfig[2];
};

enum { GR_SSTTYPE_VOODOO = 0 };

struct GrSstConfig {
  FxI32 type;
  union {
    GrVoodooConfig VoodooConfig;
    // VoodooConfig also takes 32 bytes (four 4-byte fields and two 8-byte TMU records), so each
    // board record is 36 bytes and the whole configuration 4 + 4 * 36 = 148.
    FxU8 raw[32];
  } sstBoard;
};

struct GrHwConfiguration {
  FxI32 num_sst;
  GrSstConfig SSTs[4];
};

#if defined(_WIN32) && !defined(_WIN64)
// The 32-bit layouts that plug-ins and boards agree on.
static_assert(sizeof(GrVertex) == 60, "GrVertex is 60 bytes");
static_assert(offsetof(GrVertex, oow) == 32, "GrVertex layout");
static_assert(offsetof(GrVertex, tmuvtx) == 36, "GrVertex layout");
static_assert(sizeof(GuNccTable) == 112, "GuNccTable is 112 bytes");
static_assert(sizeof(Gu3dfInfo) == 1056, "Gu3dfInfo is 1056 bytes");
static_assert(offsetof(Gu3dfInfo, table) == 24, "Gu3dfInfo layout");
static_assert(offsetof(Gu3dfInfo, data) == 1048, "Gu3dfInfo layout");
static_assert(offsetof(Gu3dfInfo, mem_required) == 1052, "Gu3dfInfo layout");
// This size includes a pointer, so it holds only in 32-bit builds.
static_assert(sizeof(GrTexInfo) == 20, "GrTexInfo is 20 bytes");
static_assert(sizeof(GrHwConfiguration) == 148, "GrHwConfiguration is 148 bytes");
#endif
static_assert(sizeof(GrVertex) == 60, "GrVertex is all floats on every build");

#ifdef __cplusplus
extern "C" {
#endif

// Must come before grSstWinOpen and drawing, which do nothing useful without a board. A repeated
// call keeps the existing board.
void GLIDE_CALL grGlideInit(void);
FxBool GLIDE_CALL grSstQueryHardware(GrHwConfiguration* config);
void GLIDE_CALL grSstSelect(int board);
// Success resets the drawing state and the texture memory, even if the screen was already open, so
// set state and allocate textures afterwards. Our DLL returns FALSE for any resolution but 640x480
// or for three or more colour buffers.
FxBool GLIDE_CALL grSstWinOpen(FxU32 window, GrScreenResolution_t resolution,
                               GrScreenRefresh_t refresh, GrColorFormat_t format,
                               GrOriginLocation_t origin, int colorBuffers, int auxBuffers);
// When called from a window procedure running inside another Glide call, our DLL delays the
// release until the outermost call returns.
void GLIDE_CALL grGlideShutdown(void);
void GLIDE_CALL grBufferClear(GrColor_t color, GrAlpha_t alpha, FxU16 depth);
void GLIDE_CALL grBufferSwap(int interval);
void GLIDE_CALL grColorCombine(GrCombineFunction_t function, GrCombineFactor_t factor,
                               GrCombineLocal_t local, GrCombineOther_t other, FxBool invert);
void GLIDE_CALL grColorMask(FxBool rgb, FxBool alpha);
void GLIDE_CALL grCullMode(GrCullMode_t mode);
void GLIDE_CALL grDepthBufferMode(GrDepthBufferMode_t mode);
void GLIDE_CALL grDepthBufferFunction(GrCmpFnc_t function);
void GLIDE_CALL grDepthMask(FxBool enable);
void GLIDE_CALL grDrawTriangle(const GrVertex* a, const GrVertex* b, const GrVertex* c);
// The vertices form one contiguous array, drawn as a fan: five give three triangles. Fewer than
// three draw nothing.
void GLIDE_CALL grDrawPolygonVertexList(int count, const GrVertex* vertices);
void GLIDE_CALL grTexCombineFunction(GrChipID_t tmu, GrTextureCombineFnc_t function);
void GLIDE_CALL guColorCombineFunction(GrColorCombineFnc_t function);
void GLIDE_CALL guDrawTriangleWithClip(const GrVertex* a, const GrVertex* b, const GrVertex* c);
// Returns FALSE for a null argument, an unreadable or oversized file, or a header that cannot be
// parsed. It needs no board.
FxBool GLIDE_CALL gu3dfGetInfo(const char* file, Gu3dfInfo* info);
FxBool GLIDE_CALL gu3dfLoad(const char* file, Gu3dfInfo* info);
GrMipMapId_t GLIDE_CALL guTexAllocateMemory(GrChipID_t tmu, FxU8 oddEvenMask, int width,
                                            int height, GrTextureFormat_t format,
                                            GrMipMapMode_t mipmapMode, GrLOD_t smallLod,
                                            GrLOD_t largeLod, GrAspectRatio_t aspect,
                                            GrTextureClampMode_t sClamp,
                                            GrTextureClampMode_t tClamp,
                                            GrTextureFilterMode_t minFilter,
                                            GrTextureFilterMode_t magFilter, float lodBias,
                                            FxBool trilinear);
// Downloading into the current texture also hands it to the rasteriser again, so no new
// guTexSource is needed.
void GLIDE_CALL guTexDownloadMipMap(GrMipMapId_t mipmap, const void* source,
                                    const GuNccTable* nccTable);
void GLIDE_CALL guTexSource(GrMipMapId_t mipmap);
FxBool GLIDE_CALL grLfbReadRegion(GrBuffer_t buffer, FxU32 x, FxU32 y, FxU32 width,
                                  FxU32 height, FxU32 stride, void* destination);

#ifdef __cplusplus
}
#endif
