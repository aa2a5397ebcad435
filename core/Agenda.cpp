#include "core/Agenda.h"

#include "core/Rotinas.h"
#include "platform/db/Expect.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Digitacao.h"
#include "platform/ui/Mensagens.h"

namespace agenda {

void DeclararTabela()
{
    db::Schema::add(db::TableDef(QStringLiteral("Agenda"))
                        .autoIncrement(QStringLiteral("Chave"))
                        .dateTime(QStringLiteral("Horario"))
                        .text(QStringLiteral("Descricao"), 50)
                        .text(QStringLiteral("Usuario"), 50)
                        .text(QStringLiteral("Responsavel"), 50)
                        .primaryKey({QStringLiteral("Chave")})
                        .index({QStringLiteral("Horario")}));
}

namespace {
// Names compared without accents (the widest table: circumflexes and grave
// accents too) and in capitals.
QString nomeComparavel(const QString& s) { return Acentuacao(s.trimmed(), TabelaAcentos::Pares28).toUpper(); }
}

bool Destinado(const QString& usuario, const QString& login)
{
    const QString u = nomeComparavel(usuario);
    if (u == u"TODOS") return true;
    return !u.isEmpty() && u == nomeComparavel(login);
}

QDateTime LerHorario(const QString& texto, const QDate& hoje)
{
    // The date as every date box takes it; the time after a blank.
    const QString t = texto.simplified();
    const std::optional<QDate> data = ui::DataDigitada(t.section(u' ', 0, 0), hoje);
    if (!data) return {};
    const QString h = t.section(u' ', 1);
    if (h.isEmpty()) return QDateTime(*data, QTime(0, 0));
    for (const char* f : {"H:mm", "H:mm:ss", "HHmm"}) {
        const QTime hora = QTime::fromString(h, QString::fromLatin1(f));
        if (hora.isValid()) return QDateTime(*data, hora);
    }
    return {};
}

}

namespace {
enum CampoAgenda { cChave, cHorario, cDescricao, cUsuario, cResponsavel, cMomento };

// The table's row of one key, open for an edit or a delete.
struct LinhaTabela {
    db::Table t;
    LinhaTabela(db::Database& banco, const QVariant& chave) : t(banco, QStringLiteral("Agenda"))
    {
        t.SetFilter({{QStringLiteral("Chave"), db::Op::Eq, chave}});
        t.Open();
    }
};

// The stored reminder still holds what the window read; db::Stale when
// another workstation changed it meanwhile.
void conferir(const db::Row& lida, db::Table& t)
{
    const std::pair<int, const char*> campos[] = {
        {cMomento, "Horario"}, {cDescricao, "Descricao"}, {cUsuario, "Usuario"}, {cResponsavel, "Responsavel"}};
    for (const auto& [i, nome] : campos) {
        const db::Field& f = t.FieldByName(QLatin1String(nome));
        // Names are kept as text in memory: an empty one reads as none.
        const bool mesmo = f.DataType() == db::FieldType::Text ? lida.v.value(i).toString() == f.AsString()
                                                                : db::sql::sameValue(f.DataType(), lida.v.value(i), f.Value());
        if (!mesmo)
            throw db::Stale(QStringLiteral("Agenda.%1 alterado").arg(QLatin1String(nome)));
    }
}

void copiarParaTabela(const db::Row& r, db::Table& t)
{
    t.FieldByName(QStringLiteral("Horario")).SetValue(r.v.value(cMomento));
    t.FieldByName(QStringLiteral("Descricao")).SetValue(r.v.value(cDescricao));
    t.FieldByName(QStringLiteral("Usuario")).SetValue(r.v.value(cUsuario));
    t.FieldByName(QStringLiteral("Responsavel")).SetValue(r.v.value(cResponsavel));
}
}

TabelaAgenda::TabelaAgenda(db::Database& banco) : m_banco(banco)
{
    AddField(QStringLiteral("Chave"), db::FieldType::Integer);
    AddField(QStringLiteral("Horario"), db::FieldType::Text, 16);
    AddField(QStringLiteral("Descricao"), db::FieldType::Text, 50);
    AddField(QStringLiteral("Usuario"), db::FieldType::Text, 50);
    AddField(QStringLiteral("Responsavel"), db::FieldType::Text, 50);
    AddField(QStringLiteral("Momento"), db::FieldType::DateTime);
    SetIndexFieldNames(QStringLiteral("Momento;Chave"));
    BeforePost = [this](db::Dataset&) { antesDeGravar(); };
}

void TabelaAgenda::antesDeGravar()
{
    const QDateTime momento = agenda::LerHorario(FieldByName(QStringLiteral("Horario")).AsString());
    if (!momento.isValid()) {
        ui::ShowMessage(QStringLiteral("Informe o horário como dia/mês/ano hora:minuto (por exemplo 25/03/2024 14:30)."));
        throw db::Abort{};
    }
    FieldByName(QStringLiteral("Horario")).SetValue(momento.toString(agenda::FormatoHorario));
    FieldByName(QStringLiteral("Momento")).SetValue(momento);
    // A row saved without a user is addressed to its writer; the writer is
    // always the one logged in.
    if (FieldByName(QStringLiteral("Usuario")).AsString().trimmed().isEmpty())
        FieldByName(QStringLiteral("Usuario")).SetValue(m_login);
    FieldByName(QStringLiteral("Responsavel")).SetValue(m_login);
}

void TabelaAgenda::Carregar(const QString& login)
{
    m_login = login;
    if (!Active()) CreateDataSet();
    EmptyDataSet();
    if (login.trimmed().isEmpty()) return;
    // The names are matched here, with accents and case ignored, which no
    // back-end does alike in SQL; an agenda holds few rows.
    std::vector<db::Row> linhas;
    db::Query q(m_banco, QStringLiteral("SELECT Chave, Horario, Descricao, Usuario, Responsavel FROM Agenda ORDER BY Horario, Chave"));
    for (q.Open(); !q.Eof(); q.Next()) {
        const QString usuario = q.FieldByName(QStringLiteral("Usuario")).AsString();
        const QString responsavel = q.FieldByName(QStringLiteral("Responsavel")).AsString();
        if (responsavel != login && !agenda::Destinado(usuario, login)) continue;
        db::Row r;
        const QDateTime momento = q.FieldByName(QStringLiteral("Horario")).AsDateTime();
        r.v = {q.FieldByName(QStringLiteral("Chave")).Value(),
               momento.isValid() ? QVariant(momento.toString(agenda::FormatoHorario)) : QVariant(),
               q.FieldByName(QStringLiteral("Descricao")).Value(), usuario, responsavel,
               momento.isValid() ? QVariant(momento) : QVariant()};
        linhas.push_back(std::move(r));
    }
    // Stored straight into memory: these rows are in the table already.
    for (db::Row& r : linhas) MemoryDataset::insertRow(r);
    Refresh();
    First();
}

std::optional<qint64> TabelaAgenda::ProximoAviso(const QDateTime& agora)
{
    if (!Active() || m_login.isEmpty()) return std::nullopt;
    // Rows in order of time: the first due one addressed to the user; a row
    // for someone else does not hide the later ones.
    for (const db::Row& r : FetchRows(nullptr, 100000)) {
        const QDateTime momento = r.v.value(cMomento).toDateTime();
        if (!momento.isValid()) continue;
        if (!(agora > momento)) break;
        if (agenda::Destinado(r.v.value(cUsuario).toString(), m_login)) return r.v.value(cChave).toLongLong();
    }
    return std::nullopt;
}

bool TabelaAgenda::IrPara(qint64 chave) { return Locate(QStringLiteral("Chave"), chave); }

void TabelaAgenda::insertRow(db::Row& r)
{
    LinhaTabela l(m_banco, -1);
    l.t.Insert();
    copiarParaTabela(r, l.t);
    l.t.Post();
    r.v.resize(cMomento + 1);
    r.v[cChave] = l.t.FieldByName(QStringLiteral("Chave")).Value();
    MemoryDataset::insertRow(r);
}

void TabelaAgenda::updateRow(const db::Row& old, db::Row& r)
{
    LinhaTabela l(m_banco, old.v.value(cChave));
    if (l.t.IsEmpty()) throw db::Error(QStringLiteral("Este compromisso foi excluído em outra estação."));
    db::inTransaction(m_banco, [&] {
        l.t.Cancel();
        l.t.Edit();
        conferir(old, l.t);
        copiarParaTabela(r, l.t);
        l.t.Post();
    });
    MemoryDataset::updateRow(old, r);
}

void TabelaAgenda::deleteRow(const db::Row& r)
{
    LinhaTabela l(m_banco, r.v.value(cChave));
    // Concluded at another workstation already: gone here too. Changed
    // there, it stays.
    if (!l.t.IsEmpty())
        db::inTransaction(m_banco, [&] {
            conferir(r, l.t);
            l.t.Delete();
        });
    MemoryDataset::deleteRow(r);
}
