#include "engine/shape/ParserData.h"

vemo_ParserData::~vemo_ParserData() = default;
