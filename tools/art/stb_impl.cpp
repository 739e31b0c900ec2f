// The one home of the stb implementations. Third-party code: built without
// sanitizers and warnings (see CMakeLists.txt) so their noise stays out of
// our own checks.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
