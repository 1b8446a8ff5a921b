#pragma once
// The software renderer's two busiest draws, made fast and kept to the bit: the pixels are the
// ones SDL's software renderer (SDL 2.x) gives for the same call, with the same integer
// arithmetic ((x * m) / 255 for tints, src * a / 255 + dst * (255 - a) / 255 for blending),
// worked on eight pixels at once, for pictures and surfaces of 32-bit pixels.
//  - A turned picture: two textured triangles, sampled nearest as SDL samples them (edge
//    functions in whole pixels, its top-left rule, its texture coordinates), without SDL's two
//    64-bit divisions a pixel and its pixel-format switches. The game's background shapes turn
//    and drift all the time: this is where their frames went.
//  - An upright picture drawn 1:1 with a tint or a fade (the words, the tinted pictures).
// The tests draw both ways and compare (tests/render).

#include <SDL2/SDL.h>

namespace engine::sdl {

enum class BlitResult {
  drawn,    // drawn on the surface
  notMine,  // draw it through SDL instead (a case these do not take, such as pictures of
            // other pixel formats, or a quad SDL draws as an upright rectangle)
};

// The quad v[0..3] (drawn as SDL_RenderGeometry draws indices 0 1 2, 0 2 3) of picture `src`
// (the texture's pixels, in its own format) on `dst`, clipped to `clip` (null: the surface),
// tinted by the vertices' one colour, blended or not (SDL_BLENDMODE_NONE or _BLEND).
BlitResult blitQuad(SDL_Surface* src, SDL_Surface* dst, const SDL_Vertex v[4], SDL_BlendMode blend,
                    const SDL_Rect* clip);

// Picture `src` drawn 1:1 at `at` (its size) on `dst`, clipped to `clip` (null: the surface),
// tinted by `color` (which tints or fades: white and opaque is SDL's to draw).
BlitResult blitCopy(SDL_Surface* src, SDL_Surface* dst, SDL_Point at, SDL_Color color, SDL_BlendMode blend,
                    const SDL_Rect* clip);

}  // namespace engine::sdl
