// Throughput of the software rasteriser, for the benchmark programs (native
// and under Wine). Each function builds its own rasteriser, sets the state,
// draws for about `seconds` of wall-clock time and returns the figure.
#pragma once

// Fill rate in Mpixel/s: screen-sized Gouraud triangles, W-buffered
// (LEQUAL, depth writes on), every pixel tested and written.
double glideRasterBenchFillRate(double seconds = 0.5);

// Triangles per second: about 15-pixel Gouraud triangles, W-buffered (LESS),
// spread over the screen; the depth clears between batches are included.
double glideRasterBenchSmallTriangles(double seconds = 0.5);

// Frames per second: a clear, 1,000 depth-tested Gouraud blocks (2,000
// triangles through drawTriangleWithClip, about 200,000 pixels) that rise
// and fall like a spectrum, and a swap.
double glideRasterBenchBlockFrames(double seconds = 0.5);

// Frames per second: a clear, a room of five perspective quads (about 300,000
// pixels) textured from a mipmapped, bilinear, wrapping 256x256 map with
// the depth test always passing, and a swap.
double glideRasterBenchTexturedFrames(double seconds = 0.5);
