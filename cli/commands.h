#pragma once
// The tool's commands. Each takes the global options and the words after its name, returns the
// exit status, and throws UsageError for a wrong command line before it opens the port.

#include <QByteArrayList>

struct Options;

int portsCommand(const Options &options, const QByteArrayList &words);
int versionCommand(const Options &options, const QByteArrayList &words);
int frameCommand(const Options &options, const QByteArrayList &words);
int bitmapCommand(const Options &options, const QByteArrayList &words);
int lsCommand(const Options &options, const QByteArrayList &words);
int getCommand(const Options &options, const QByteArrayList &words);
int cdCommand(const Options &options, const QByteArrayList &words);
int mkdirCommand(const Options &options, const QByteArrayList &words);
int rmCommand(const Options &options, const QByteArrayList &words);
int mvCommand(const Options &options, const QByteArrayList &words);
int appendCommand(const Options &options, const QByteArrayList &words);
int dfCommand(const Options &options, const QByteArrayList &words);
int infoCommand(const Options &options, const QByteArrayList &words);
int dumpCommand(const Options &options, const QByteArrayList &words);
int streamCommand(const Options &options, const QByteArrayList &words);
int settingsCommand(const Options &options, const QByteArrayList &words); // settings.cpp
