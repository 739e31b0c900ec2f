// The PNG writer of the demo snapshots, compiled once, quietly: its
// warnings are not ours.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
