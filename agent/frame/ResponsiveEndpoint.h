#pragma once
// /responsive: whether the main thread takes work, asked from the
// connection thread so that a stuck program still gets an answer.

#include "Core.h"

TDorvikResponse HandleResponsive(const TDorvikParams& AParams);
