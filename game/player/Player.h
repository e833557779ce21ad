#pragma once

#include "game/foundation/KVBehaviour.h"

class Player : public KVBehaviour {};
