// The PNG reader the tests decode snapshots with. Third-party code: built
// without warnings (see CMakeLists.txt).
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
