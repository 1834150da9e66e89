// The names of the XML tags, attributes and values that host and components exchange.
// Each text is the constant's own name, less the `_x` that keeps it clear of a keyword.
#pragma once

namespace xmldef {

// Commands.
inline constexpr char cancelTest[] = "cancelTest";
inline constexpr char catalog[] = "catalog";
inline constexpr char deviceAction[] = "deviceAction";
inline constexpr char id[] = "id";
inline constexpr char runTest[] = "runTest";
inline constexpr char setCallback[] = "setCallback";

// Answers and events.
inline constexpr char catResult[] = "catResult";
inline constexpr char diagOutput[] = "diagOutput";
inline constexpr char diagPrompt[] = "diagPrompt";
inline constexpr char diagUpdate[] = "diagUpdate";
inline constexpr char idResult[] = "idResult";
inline constexpr char output[] = "output";
inline constexpr char testResult[] = "testResult";

// Attributes of many elements.
inline constexpr char caption[] = "caption";
inline constexpr char class_x[] = "class";
inline constexpr char component[] = "component";
inline constexpr char description[] = "description";
inline constexpr char device[] = "device";
inline constexpr char name[] = "name";
inline constexpr char status[] = "status";
inline constexpr char test[] = "test";
inline constexpr char type[] = "type";
inline constexpr char value[] = "value";

// Devices and their interfaces.
inline constexpr char category[] = "category";
inline constexpr char child[] = "child";
inline constexpr char diagnosable[] = "diagnosable";
inline constexpr char interface_x[] = "interface";
inline constexpr char parent[] = "parent";
inline constexpr char property[] = "property";
inline constexpr char role[] = "role";
inline constexpr char sibling[] = "sibling";
inline constexpr char structure[] = "structure";
inline constexpr char techDetail[] = "techDetail";

// Catalog flags of a test.
inline constexpr char complete[] = "complete";
inline constexpr char destructive[] = "destructive";
inline constexpr char disableUITime[] = "disableUITime";
inline constexpr char fieldtest[] = "fieldtest";
inline constexpr char interactive[] = "interactive";
inline constexpr char localOnly[] = "localOnly";
inline constexpr char quick[] = "quick";
inline constexpr char requiresEquipment[] = "requiresEquipment";
inline constexpr char requiresMedia[] = "requiresMedia";
inline constexpr char requiresWindow[] = "requiresWindow";
inline constexpr char romTest[] = "romTest";
inline constexpr char runMeNow[] = "runMeNow";
inline constexpr char singleThread[] = "singleThread";
inline constexpr char unavailable[] = "unavailable";

// Parameters and their types.
inline constexpr char bool_x[] = "bool";
inline constexpr char defaultValue[] = "defaultValue";
inline constexpr char int_x[] = "int";
inline constexpr char max[] = "max";
inline constexpr char min[] = "min";
inline constexpr char parameter[] = "parameter";
inline constexpr char string_x[] = "string";

// A run.
inline constexpr char currentState[] = "currentState";
inline constexpr char currentTry[] = "currentTry";
inline constexpr char loop[] = "loop";
inline constexpr char OperationCaption[] = "OperationCaption";
inline constexpr char percentComplete[] = "percentComplete";
inline constexpr char recordNum[] = "recordNum";
inline constexpr char retries[] = "retries";
inline constexpr char superLedTest[] = "superLedTest";
inline constexpr char testTime[] = "testTime";

// States of a test.
inline constexpr char blocked[] = "blocked";
inline constexpr char canceled[] = "canceled";
inline constexpr char failed[] = "failed";
inline constexpr char passed[] = "passed";
inline constexpr char running[] = "running";
inline constexpr char waitingForPrompt[] = "waitingForPrompt";

// Prompts.
inline constexpr char height[] = "height";
inline constexpr char hotkey[] = "hotkey";
inline constexpr char image[] = "image";
inline constexpr char option[] = "option";
inline constexpr char titleCaption[] = "titleCaption";
inline constexpr char width[] = "width";

// Diagnosis reports.
inline constexpr char diagnosis[] = "diagnosis";
inline constexpr char filename[] = "filename";
inline constexpr char formattedTextFile[] = "formattedTextFile";
inline constexpr char info[] = "info";
inline constexpr char subDevice[] = "subDevice";

// Errors and warnings.
inline constexpr char detail[] = "detail";
inline constexpr char error[] = "error";
inline constexpr char errorCode[] = "errorCode";
inline constexpr char extra[] = "extra";
inline constexpr char key[] = "key";
inline constexpr char warning[] = "warning";

}  // namespace xmldef
