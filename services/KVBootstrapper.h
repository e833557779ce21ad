#pragma once

/// Start-up of the services: run once, before the first scene loads.
class KVBootstrapper {
public:
    /// Creates the services hub from the template "KVManager" and keeps it across scene loads. A template
    /// that is missing, broken or without the hub's own component logs one error naming the file and the
    /// cause, and nothing is created (`KVManager::instance` stays empty).
    static void ExecuteKVManager();
};
