// The one place where the client touches the embedded station's own database code: an
// installation on SQL Server never calls it.
#include "StartupUi.h"

#include "stationdb/Runtime.h"

void PrepareEmbeddedStation() {
    stationdb::registerExtensions();
}
