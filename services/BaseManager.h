#pragma once

#include "engine/core/Component.h"

/// Base of every services manager.
class BaseManager : public engine::Behaviour {};
