#pragma once

/// The run state of a character.
enum class PlayerState : int { None = 0, Idle = 1, Run = 2 };
