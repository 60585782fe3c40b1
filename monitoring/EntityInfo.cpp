/*
 * Gives the base record's virtual destructor its defaulted out-of-line definition.
 */
#include "EntityInfo.h"

EntityInfo::~EntityInfo() = default;
