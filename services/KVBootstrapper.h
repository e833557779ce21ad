#pragma once

/// Start-up of the services: run once, before the first scene loads.
class KVBootstrapper {
public:
    /// Creates the services hub from the template "KVManager" and keeps it across scene loads.
    static void ExecuteKVManager();
};
