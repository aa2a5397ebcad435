#pragma once
// Kill trials: a child process runs postings, settlements, return files and
// counters in a loop on a database; the parent kills it (SIGKILL) at a
// random moment, then reads the whole database and checks every invariant
// of estacoes::VerificarInvariantes. Repeated N times on the same database,
// so each trial starts from whatever the last kill left.
//
// The child is any program that calls provasqueda::Filho when it finds
// VariavelFilho in its environment (the tool itself; the test program,
// through a test that runs only then).
#include "platform/db/Database.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace provasqueda {

// Environment of the child: back-end ("sqlite"/"firebird"), location,
// folder of the return files, seed. The server's user and password travel
// in the PRADOMERIS_FB_* variables the tests already use.
inline constexpr const char* VariavelFilho = "PRADOMERIS_PROVA_TIPO";
inline constexpr const char* VariavelLocal = "PRADOMERIS_PROVA_LOCAL";
inline constexpr const char* VariavelPasta = "PRADOMERIS_PROVA_PASTA";
inline constexpr const char* VariavelSemente = "PRADOMERIS_PROVA_SEMENTE";

// The child's loop, parameters from the environment; returns only on an
// error (its exit code), printing it. Prints "pronto" once the database has
// answered a first read (a file left by a killed child recovered, a server
// attachment working), then a line per action done.
int Filho();

// The running program, as a child can be started from it: on Linux the
// image this process runs (/proc/<pid>/exe), which stays whole while the
// file of the same name is rebuilt or removed during a long series (the
// path alone is missing or half written while the linker writes it);
// elsewhere its path.
QString ProgramaEmExecucao();

struct Opcoes {
    db::ConnectionParams banco;      // already prepared (estacoes::PrepararBanco)
    QString pastaRetornos;           // the return files of every trial
    QString programa;                // the child; empty: this very program (ProgramaEmExecucao)
    QStringList argumentos;
    int tentativas = 20;
    int minimoMs = 20, maximoMs = 400;   // the child's life after "pronto"
    int prontoMs = 60000;                // the longest wait for "pronto"
    unsigned semente = 1;
};

struct Resultado {
    int tentativas = 0;          // trials whose child got ready (the only ones that count)
    int semPronto = 0;           // children that never got ready: failures, not trials
    int mortos = 0;              // children still running when killed
    qint64 acoes = 0;            // actions the children reported done
    qint64 prontoMaximoMs = 0;   // from start to "pronto", the slowest child
    qint64 prontoTotalMs = 0;    // and all of them, for the mean
    QStringList erros;           // a child that failed or never got ready, and why
    QStringList violacoes;       // broken invariants, with the trial's number
};

// Runs the trials; `progresso` after each one (trial, its violations).
Resultado Executar(const Opcoes& o, const std::function<void(int, const QStringList&)>& progresso = {});

}
