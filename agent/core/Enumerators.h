#pragma once
// The enumerators of Core.h by their bare names, for the library's own code
// and its tests. Installed headers write Dorvik:: instead: an application's
// global namespace is its own.

#include "Core.h"

using enum Dorvik::TDorvikMethod;
using enum Dorvik::TDorvikArea;
using enum Dorvik::TDorvikAccess;
using enum Dorvik::TDorvikAuthMode;
using enum Dorvik::TDorvikProtocol;
