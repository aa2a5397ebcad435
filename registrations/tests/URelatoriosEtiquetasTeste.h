#pragma once
// Test databases of the birthday, label, curve and class tests: a fresh
// SQLite file per test, and one Firebird database per test program (tables
// dropped before each test; skipped when PRADOMERIS_FB_* are not set), with
// the core's registers and the few columns of sales, stock and receivables
// these reports read.
#include "BancoCadastros.h"
#include "platform/db/Database.h"
#include "platform/report/CabecalhoEmpresa.h"

#include <QDate>
#include <QDateTime>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>

namespace etiquetas_teste {

using SQLite = bancoteste::SQLite;
using Firebird = bancoteste::Firebird;
using Bancos = bancoteste::Todos;

// Opens `d` on `tipo` with the tables created; false (with *motivo) when
// that back-end is not available here.
bool Abrir(db::Database& d, db::Backend tipo, QTemporaryDir& pasta, QString* motivo);

// Inserts one row; values in the C++ forms of the columns' types.
using bancoteste::Inserir;

struct ClienteTeste {
    QString Cliente, Nome;
    QVariant Aniversario;   // QDate or null
    QString Tipo = QStringLiteral("F"), UF = QStringLiteral("SP");
    QString MalaDireta = QStringLiteral("T"), Bloqueio = QStringLiteral("F"), CCorrente = QStringLiteral("F");
    QString Endereco{}, Bairro{}, Cidade{}, CEP{};
};
void InserirCliente(db::Database& d, const ClienteTeste& c);
void InserirEmpresa(db::Database& d);
const report::DadosEmpresa& Empresa();

// A column's value of one row, by key.
QVariant Valor(db::Database& d, const QString& tabela, const QString& coluna, const QString& chave, const QString& valorChave);

// pdftotext of a PDF, layout kept; the pages rendered by pdftoppm.
QString TextoDoPdf(const QString& caminho);

QByteArray LerArquivo(const QString& caminho);

// A database of a typed test on each back-end.
template <class B>
using NosBancos = BancoCadastrosEm<B>;
}
