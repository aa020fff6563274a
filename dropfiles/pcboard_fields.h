// Fields that only the PCBoard families keep for their writers.
#pragma once

#include <cstdint>
#include <string>

struct PcboardFields {};
