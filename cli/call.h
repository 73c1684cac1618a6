#pragma once
// "trakeye call": runs client operations by name, in order, within one connection.

#include <QByteArrayList>

struct Options;

// words: everything after "call". Returns the exit status; throws UsageError before connecting
// when an operation name, an argument count or a number is wrong.
int runCall(const Options &options, const QByteArrayList &words);

// The help text's list of operations with their arguments.
QByteArray callOperationsHelp();
