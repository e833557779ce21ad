#pragma once

#include "game/foundation/KVBehaviour.h"

class Game : public KVBehaviour {};
