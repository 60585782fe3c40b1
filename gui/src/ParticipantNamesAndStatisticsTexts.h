// The participant name announced in user data, and the one-line texts of
// packet statistics.
#pragma once

#include <wx/string.h>

#include "vaduzedi.h"

// Reads "name=NAME;namespace=/NAMESPACE" anywhere in the user data (taken as
// UTF-8). On a match stores NAMESPACE (without its leading "/") and NAME and
// returns true; otherwise returns false and leaves both strings as they were.
// Safe to call from several threads at once.
bool GetUserDataToName(const dds_UserDataQosPolicy& userData, wxString* namespaceName,
                       wxString* name);

// "count( + count_change )", for example "120( + 3 )".
wxString StatCountToString(const DDSMonitoring_PacketStatistics& statistics);
// "bytes( + bytes_change )".
wxString StatBytesToString(const DDSMonitoring_PacketStatistics& statistics);
