// The classes the game scene owns or draws, gathered for its own sources,
// with the process-wide objects the scene works with.
#pragma once

#include "game/visuals/gvisualspace.h"
#include "game/visuals/shallow_water.h"
#include "game/visuals/gvbubble.h"
#include "game/visuals/gvgun.h"
#include "game/visuals/gvpathpreview.h"
#include "game/visuals/gvscore.h"
#include "game/visuals/gvbonuspanel.h"
#include "game/visuals/chint.h"
#include "game/visuals/clineindicator.h"
#include "game/visuals/gvdragonfly.h"
#include "game/visuals/gvfog.h"
#include "game/visuals/cpokkoturtle.h"
#include "game/visuals/gvfish.h"
#include "scene/oprojtexture.h"

// The water's reflection: the projector and the environment picture.
extern OProjTexture gReflectionProjector;
extern OTexture gReflectionTexture;
// A plane that shows the projected texture.
extern OModel gProjectedPlane;
