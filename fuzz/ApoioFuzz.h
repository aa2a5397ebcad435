#pragma once
// What every fuzz target needs: one offscreen application for the whole
// run (the readers use Qt's text and file classes, some a widget), a folder
// of its own for the files a reader takes by path, and a way to stop the
// run loudly when a reader breaks a rule the tests cannot see.
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace apoiofuzz {

inline void IniciarAplicacao()
{
    static int argc = 1;
    static char nome[] = "fuzz";
    static char* argv[] = {nome, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: at exit Qt's SQL registry goes before a static
    // application would, and its clean-up would crash a single-input run.
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

// The run's folder (removed at the end of the process).
inline QString Pasta()
{
    static QTemporaryDir dir;
    return dir.path();
}

// Writes the input to a file of the run's folder; returns its path.
inline QString Gravar(const QString& nome, const uint8_t* dados, size_t tamanho)
{
    const QString caminho = QDir(Pasta()).filePath(nome);
    QDir().mkpath(QFileInfo(caminho).path());
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    f.write(reinterpret_cast<const char*>(dados), qint64(tamanho));
    f.close();
    return caminho;
}

inline QByteArray Bytes(const uint8_t* dados, size_t tamanho)
{
    return QByteArray(reinterpret_cast<const char*>(dados), qsizetype(tamanho));
}

// A rule broken (a refused file that still wrote something...): the fuzzer
// keeps the input as a crash.
[[noreturn]] inline void Violacao(const char* regra)
{
    std::fprintf(stderr, "regra violada: %s\n", regra);
    std::abort();
}

}
