/*
 * Out-of-line destructor of the client data that holds one Guid.
 */
#include "GuidClientData.h"

GuidClientData::~GuidClientData() = default;
