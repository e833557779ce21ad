#pragma once

#include "game/foundation/KVBehaviour.h"

class ResourcesManager : public KVBehaviour {};
