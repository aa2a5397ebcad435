/*
 * Prints client address labels in three sheet layouts that share one base. The base constructor
 * ties the report to QClientes; each derived constructor then gives that query its SQL, sets page,
 * columns and label height, and places the fields. The constructors open nothing and bind nothing,
 * so :Inicio and :Final must be bound before the query of either A4 layout is opened.
 */
#include "registrations/URel_MalaDireta.h"

TFRel_MalaDiretaBase::TFRel_MalaDiretaBase(db::Database& banco)
    : QClientes(banco), m_fonte(QClientes)
{
    title = QStringLiteral("Mala direta");
    // Each query below selects Aniversario, so its type is set once here, before a derived
    // constructor supplies the SQL.
    QClientes.SetFieldType(QStringLiteral("Aniversario"), db::FieldType::DateTime);
    setDataSource(&m_fonte);
    printIfEmpty = false;
}

report::Text& TFRel_MalaDiretaBase::campo(double x, double y, double w, const QString& nome)
{
    report::Text& t = detail().field(x, y, w, 4.5, nome);
    t.font = report::fontePadrao(9);
    return t;
}

const QStringList TFRel_MalaDireta::SQL = {
    QStringLiteral("SELECT DISTINCT Cad_clientes.Nome, Aniversario, Cad_clientes.Endereco, Cad_clientes.Bairro, "
                   "Cad_clientes.Cidade, Cad_clientes.UF, Cad_clientes.CEP, Tipo"),
    QStringLiteral("FROM Cad_clientes"),
    QStringLiteral("WHERE Cad_clientes.Bloqueio <> 'T'"),
    QStringLiteral("  AND Cad_clientes.Aniversario BETWEEN :Inicio AND :Final"),
    QStringLiteral("  AND Cad_clientes.MalaDireta = 'T'"),
};

TFRel_MalaDireta::TFRel_MalaDireta(db::Database& banco) : TFRel_MalaDiretaBase(banco)
{
    QClientes.SetSQL(SQL.join(u'\n'));
    // Top 12, bottom 14, left 7, right 1 mm; three labels of 61.9 mm, 8 mm apart.
    setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(7, 12, 1, 14));
    // Across the sheet this takes 7 + 3 x 61.9 + 2 x 8 + 1 = 209.7 mm of the 210 mm of A4, so a
    // wider label or gap would no longer fit.
    setColumns(3, 61.9, 8);
    detail().height = 25.4;
    campo(2, 2, 58, QStringLiteral("Nome"));
    campo(2, 7, 58, QStringLiteral("Endereco"));
    campo(2, 12, 28, QStringLiteral("Bairro"));
    campo(31, 12, 29, QStringLiteral("Cidade"));
    campo(2, 17, 8, QStringLiteral("UF"));
    campo(11, 17, 30, QStringLiteral("CEP"));
}

const QStringList TFRel_MalaDireta2::SQL = {
    QStringLiteral("SELECT DISTINCT Cad_clientes.Nome, Cad_clientes.Aniversario, Cad_clientes.Endereco, Cad_clientes.Bairro, "
                   "Cad_clientes.Cidade, Cad_clientes.UF, Cad_clientes.CEP, Cad_clientes.Tipo"),
    QStringLiteral("FROM Cad_clientes"),
    QStringLiteral("WHERE Cad_clientes.Bloqueio = 'F'"),
    QStringLiteral("  AND Cad_clientes.Aniversario BETWEEN :Inicio AND :Final"),
    QStringLiteral("  AND Cad_clientes.MalaDireta = 'T'"),
};

// With neither DISTINCT nor parameters, clients with identical data each keep a label and there is
// no period to bind.
const QStringList TFRel_MalaDireta2::SQLPerfil69 = {
    QStringLiteral("SELECT Nome, Aniversario, Endereco, Bairro, Cidade, UF, CEP, Tipo, Contato"),
    QStringLiteral("FROM Cad_clientes"),
    QStringLiteral("WHERE Bloqueio = 'F'"),
    QStringLiteral(" AND MalaDireta = 'T'"),
};

void TFRel_MalaDiretaBase::tresLinhas(double topo, double largura)
{
    // Name, address, then district, city, state and CEP on one line.
    const double util = largura - 4;
    campo(2, topo, util, QStringLiteral("Nome"));
    campo(2, topo + 5.5, util, QStringLiteral("Endereco"));
    const double linha = topo + 11;
    campo(2, linha, util * 0.34, QStringLiteral("Bairro"));
    campo(2 + util * 0.35, linha, util * 0.36, QStringLiteral("Cidade"));
    campo(2 + util * 0.72, linha, util * 0.07, QStringLiteral("UF"));
    campo(2 + util * 0.80, linha, util * 0.20, QStringLiteral("CEP"));
}

TFRel_MalaDireta2::TFRel_MalaDireta2(db::Database& banco) : TFRel_MalaDiretaBase(banco)
{
    QClientes.SetSQL(SQL.join(u'\n'));
    setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(7, 2, 7, 2));
    setColumns(2, 93.9, 8);
    // Nine labels of 32.5 mm take 292.5 of the 293 mm between the margins.
    detail().height = 32.5;
    tresLinhas(8, 93.9);
}

const QStringList TFRel_MalaDireta3::SQL = {
    QStringLiteral("SELECT DISTINCT Cad_clientes.Nome, Cad_clientes.Aniversario, Cad_clientes.Endereco, Cad_clientes.Bairro, "
                   "Cad_clientes.Cidade, Cad_clientes.UF, Cad_clientes.CEP, Cad_clientes.Tipo"),
    QStringLiteral("FROM Cad_clientes"),
    QStringLiteral("WHERE Cad_clientes.Bloqueio = 'F'"),
    QStringLiteral("  AND Cad_clientes.CCorrente = 'F'"),
    QStringLiteral("  AND Cad_clientes.MalaDireta = 'T'"),
};

TFRel_MalaDireta3::TFRel_MalaDireta3(db::Database& banco) : TFRel_MalaDiretaBase(banco)
{
    QClientes.SetSQL(SQL.join(u'\n'));
    setPage(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(7, 12.7, 7, 12.7));
    setColumns(2, 96.8, 8);
    // Letter is 279.4 mm high; less two margins of 12.7 that leaves 254, exactly ten labels of
    // 25.4.
    detail().height = 25.4;
    tresLinhas(3, 96.8);
}
