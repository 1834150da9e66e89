// Marks what the library exports besides its ten functions. Each is also listed in exports.map.
#pragma once

#define LANPROBE_EXPORT __attribute__((visibility("default")))
