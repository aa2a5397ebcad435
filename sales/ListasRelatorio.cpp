/*
 * Reads name and code pairs from the register tables and puts them into combo boxes, the code as
 * item data behind the shown name. The three register lists go through lerItens, which expects the
 * name in column 0 and the code in column 1; Codigos serves boxes whose names are already there.
 */
#include "sales/ListasRelatorio.h"

#include "platform/db/Sql.h"

#include <QComboBox>
#include <QDateEdit>

namespace sales::listas {

namespace {
Itens lerItens(db::Database& banco, const QString& sql)
{
    Itens r;
    const db::sql::Statement q = db::sql::exec(banco, sql);
    while (q->next()) {
        const QString nome = q->value(0).toString();
        // Rows with an empty name are left out here; the WHERE clauses stop only NULL.
        if (!nome.isEmpty()) r.append({nome, q->value(1).toString()});
    }
    // next() answers false at the end of the rows and on a failed fetch alike, so this check must
    // follow the loop.
    db::sql::checkFetch(*q);
    return r;
}
}

Itens Vendedores(db::Database& banco)
{
    return lerItens(banco, QStringLiteral("SELECT Nome, Vendedor FROM Cad_Vendedor WHERE Nome IS NOT NULL "
                                          "ORDER BY Nome, Vendedor"));
}

Itens Clientes(db::Database& banco, bool semContasInternas)
{
    return lerItens(banco, semContasInternas
                               ? QStringLiteral("SELECT Nome, Cliente FROM Cad_Clientes WHERE Nome IS NOT NULL "
                                                "AND Cliente <> '0000' AND CCorrente = 'F' ORDER BY Nome, Cliente")
                               : QStringLiteral("SELECT Nome, Cliente FROM Cad_Clientes WHERE Nome IS NOT NULL "
                                                "ORDER BY Nome, Cliente"));
}

Itens Supergrupos(db::Database& banco)
{
    return lerItens(banco, QStringLiteral("SELECT Descricao, Grupo FROM Cad_SuperGruposProdutos "
                                          "WHERE Descricao IS NOT NULL ORDER BY Descricao, Grupo"));
}

QStringList Estados(db::Database& banco, const QString& sql)
{
    QStringList r;
    const db::sql::Statement q = db::sql::exec(banco, sql);
    // Repeats are dropped after trimming and the first place is kept: "SP", "RJ ", "SP" gives SP,
    // RJ.
    while (q->next())
        if (const QString uf = q->value(0).toString().trimmed(); !uf.isEmpty() && !r.contains(uf)) r << uf;
    db::sql::checkFetch(*q);
    return r;
}

QStringList Nomes(const Itens& itens)
{
    QStringList r;
    for (const Item& i : itens) r << i.nome;
    return r;
}

void Preencher(QComboBox* lista, const Itens& itens)
{
    for (const Item& i : itens) lista->addItem(i.nome, i.codigo);
}

void Codigos(QComboBox* lista, const Itens& itens, int deslocamento)
{
    // With the default offset of 1, itens[0] goes to entry 1; the loop stops when either the items
    // or the entries run out.
    for (int i = 0; i < itens.size() && i + deslocamento < lista->count(); ++i)
        lista->setItemData(i + deslocamento, itens[i].codigo);
}

QDateEdit* CampoData(QWidget* pai, const QString& nome)
{
    auto* d = new QDateEdit(QDate::currentDate(), pai);
    d->setObjectName(nome);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return d;
}

}
