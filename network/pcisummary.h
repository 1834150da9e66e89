// The platform's PCI summary, as of the last `id`.
#pragma once

#include "framework/export.h"
#include "platform/zelcommon/xmlobject.h"

// One child per PCI function (see kovGetPCISummary). It outlives the component.
extern LANPROBE_EXPORT XmlObject xoPciSummary;
