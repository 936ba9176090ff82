/*
 * Defines the mass-property layer's empty destructor out of line.
 */
#include "engine/solid/MassProperty.h"

vemo_MassProperty::~vemo_MassProperty() = default;
