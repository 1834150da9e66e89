// The product's version, as the host is told it.
#pragma once

// The `diagVersion` element.
extern const char kDiagVersionXml[];
