#pragma once

#include "game/foundation/KVBehaviour.h"

class DataManager : public KVBehaviour {};
