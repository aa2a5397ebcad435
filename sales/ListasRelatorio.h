#pragma once
// The register lists of the sales reports' parameter windows: names in
// order with their codes, so a chosen name gives its own code even when two
// rows share a name.
#include "platform/db/Database.h"

#include <QList>
#include <QString>
#include <QStringList>

class QComboBox;
class QDateEdit;
class QWidget;

namespace sales::listas {

struct Item {
    QString nome;
    QString codigo;
};
using Itens = QList<Item>;

// Sellers (`Cad_Vendedor`) by name.
Itens Vendedores(db::Database& banco);
// Clients by name; `somenteContas`: without the reserved "0000" and the
// internal current accounts (only `CCorrente` "F").
Itens Clientes(db::Database& banco, bool semContasInternas);
// Product supergroups by description.
Itens Supergrupos(db::Database& banco);
// The clients' states, in the order of `sql` (a fixed statement of the caller).
QStringList Estados(db::Database& banco, const QString& sql);

QStringList Nomes(const Itens& itens);
// Appends the items (names shown, codes as item data).
void Preencher(QComboBox* lista, const Itens& itens);
// Puts the codes as item data on a list whose first `deslocamento` entries
// are not items ("Todos").
void Codigos(QComboBox* lista, const Itens& itens, int deslocamento = 1);

// Width of the parameter windows: room for a register's 50-character names.
inline constexpr int LarguraJanela = 380;

// A date picker of the parameter windows: today, dd/MM/yyyy, calendar.
QDateEdit* CampoData(QWidget* pai, const QString& nome);

}
