#pragma once

// Permission codes the object list and card test (the users dialog names them).
enum TObjectPermission : int {
    opChangeObjectsSettings = 3,
    opGenerateReports = 4,
    opChangeObjectsPhone = 9,
    opChangeObjectsGPS = 10,
    opChangeObjectsNotes = 11,
    opChangeObjectsState = 12,
    opChangeObjectsBigNotes = 13,
    opChangeObjectsDisabledEvents = 14,
    opGenerateEvents = 17,
    opAddObjectNotes = 18,
    opSeeAllObjects = 19,
    opChangeObjectGroups = 23,
    opChangeDriverReactionTimes = 24,
};
