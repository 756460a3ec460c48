// What an installation reads of an opened disc image beyond its tree's
// names: the tree's size and the raw sectors of each listed track.
#pragma once

#include "setup/core/cd_source.h"

void read_like_an_installation(const CdSource& source);
