#pragma once

#include "game/foundation/KVBehaviour.h"

/// A marker that level data may carry; nothing looks for it.
class Shortcut : public KVBehaviour {};
