// stb_image_write's code (the PNG writer of captures), compiled once, in a file of its own: it is
// C that the renderer's edits need not recompile.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
