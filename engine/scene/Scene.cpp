/*
 * Starts a scene black, unblended, with the scene object kind.
 */
#include "engine/scene/Scene.h"

vemo_Scene::vemo_Scene() : backgroundColor_(0.0, 0.0, 0.0), blendMode_(false) { setObjectType(OBJ_SCENE); }

vemo_Scene::~vemo_Scene() = default;
