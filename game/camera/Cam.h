#pragma once

#include "game/foundation/KVBehaviour.h"

class Cam : public KVBehaviour {};
