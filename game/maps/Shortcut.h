#pragma once

#include "game/core/KVBehaviour.h"

/// A marker that level data may carry; nothing looks for it.
class Shortcut : public KVBehaviour {};
