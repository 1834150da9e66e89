// Marks the few variables that the library shows its host. Each is also listed in exports.map.
#pragma once

#define LANPROBE_EXPORT __attribute__((visibility("default")))
