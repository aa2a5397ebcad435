/*
 * Keeps the forecasts of the Orcamento table: how they are filtered, searched, sorted and summed,
 * how they are numbered, and how edits in the list reach the table. ConsultaPrevisoes registers
 * every clause once under a name and then switches clauses on and off; Aplicar hands the result to
 * a query. ListaPrevisoes shows those rows but writes through its inner TabelaPrevisoes, which
 * applies the saving rules, fills defaults and records the audit entry in the same transaction as
 * the row. The list copies values to that table by field name and, after an insert or update,
 * copies back what the table filled in.
 */
#include "finance/Previsoes.h"

#include "core/Numeracao.h"
#include "core/USenha.h"
#include "platform/db/Expect.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "platform/format/Formato.h"
#include "platform/ui/Mensagens.h"

namespace finance {

namespace {

// Names of the list's optional clauses; the text of each is fixed here.
const QString kVisaoAberto = QStringLiteral("Aberto");
const QString kVisaoPago = QStringLiteral("Pago");
const QString kUnificado = QStringLiteral("Unificado");
const QString kOrigem = QStringLiteral("Origem");
// Joined with a field name to form a clause name, such as "DataVencimento". The prefixes keep a
// field's period clause and its search clause apart, and both apart from the plain names above.
const QString kDataPrefixo = QStringLiteral("Data");
const QString kConta = QStringLiteral("Conta");
const QString kCentro = QStringLiteral("Centro");
const QString kBuscaPrefixo = QStringLiteral("Busca");

// Used for three things: the fields that can be sorted by, the names of the search clauses, and
// the cycle of ProximoCampoPrevisoes, which follows this order.
const QStringList kCamposLocalizar = {QStringLiteral("Vencimento"), QStringLiteral("Documento"),
                                      QStringLiteral("Historico"), QStringLiteral("Valor"),
                                      QStringLiteral("Cheque")};
// Indexed by the value of CampoDataPrevisao in nomeDataPrevisao, so the order here must match the
// order of that enumeration.
const QStringList kCamposData = {QStringLiteral("Vencimento"), QStringLiteral("Emissao"),
                                 QStringLiteral("Pagamento")};

// The grid takes "," and "." alike as the decimal separator of an amount, so
// the search does too when the text can only be read so ("150.00", "99.9");
// "1.234,56" keeps the Brazilian form.
QString textoValorPrevisao(const QString& digitado)
{
    // "99.9" has one dot with one digit after it and becomes "99,9". "1.234" has three digits
    // after the dot, so it may be a thousands separator and is left alone, as is any text with a
    // comma or a second dot.
    const QString t = digitado.trimmed();
    const int ponto = t.indexOf(u'.');
    if (t.contains(u',') || t.count(u'.') != 1 || t.size() - ponto - 1 > 2) return t;
    return QString(t).replace(u'.', u',');
}

QString nomeDataPrevisao(CampoDataPrevisao c) { return kDataPrefixo + kCamposData[int(c)]; }

// Gives midnight at the start of the day, in the form the backend stores dates.
QVariant diaPrevisao(db::Backend b, const QDate& d)
{
    return db::sql::toDb(b, db::FieldType::DateTime, QDateTime(d, QTime(0, 0)));
}

}

QString LegendaPrevisoes(VisaoPrevisoes v)
{
    switch (v) {
    case VisaoPrevisoes::Aberto: return QStringLiteral("Previsões - títulos em aberto");
    case VisaoPrevisoes::Pago: return QStringLiteral("Previsões - títulos pagos");
    case VisaoPrevisoes::Origem: return QStringLiteral("Previsões - título parcelado / unificado");
    }
    return {};
}

const QStringList& CamposLocalizarPrevisoes() { return kCamposLocalizar; }

// From "Cheque", at index 4, the next is 5 % 5 = 0, "Vencimento" again. An unknown field gives -1
// and also restarts at the first.
QString ProximoCampoPrevisoes(const QString& campo)
{
    const int i = kCamposLocalizar.indexOf(campo);
    return kCamposLocalizar[i < 0 ? 0 : (i + 1) % kCamposLocalizar.size()];
}

// Both the row command and the sum command read the same table with the same fixed condition. The
// body just registers clauses and orders; none filters until it is switched on, which the last two
// lines do for the initial view.
ConsultaPrevisoes::ConsultaPrevisoes(db::Backend b, bd::TipoBanco tipo)
    : m_b(b),
      // Rows written by this system carry "Não" in `Custo`; a row without it
      // (or "F") is not a payable forecast and is never listed nor summed.
      m_comando(QStringLiteral("SELECT * FROM %1 WHERE Custo <> 'F'").arg(bd::NomeTabela(QStringLiteral("Orcamento"), tipo)),
                QStringLiteral("SELECT SUM(Valor) TotalGeral FROM %1 WHERE Custo <> 'F'")
                    .arg(bd::NomeTabela(QStringLiteral("Orcamento"), tipo)))
{
    m_comando.condicao(kVisaoAberto, QStringLiteral("Pagamento IS NULL"))
        .condicao(kVisaoPago, QStringLiteral("Pagamento IS NOT NULL"));
    // A period takes whole days: a row of the last day at any hour is in it.
    for (const QString& c : kCamposData)
        m_comando.condicao(kDataPrefixo + c, QStringLiteral("%1 >= ? AND %1 < ?").arg(c));
    m_comando.condicao(kConta, QStringLiteral("Despesa = ?"))
        .condicao(kCentro, QStringLiteral("Grupo = ?"))
        .condicao(kUnificado, QStringLiteral("Unificado = ?"))
        .condicao(kOrigem, QStringLiteral("Origem = ?"));
    // Searches: the typed text is a bound pattern whose % and _ are literal.
    for (const QString& c : kCamposLocalizar) {
        // A due date is not searched as text: it gets no clause here, and Buscar refuses the field
        // for the same reason.
        if (c == u"Vencimento") continue;
        // Amounts have a clause of their own, to be used with the pattern made by PadraoValor; the
        // other fields compare text without regard to case.
        if (c == u"Valor") m_comando.condicaoValor(kBuscaPrefixo + c, b, c);
        else m_comando.condicao(kBuscaPrefixo + c, db::sql::likeNoCase(c));
    }
    // The key ends every order so that each row has its place.
    for (const QString& c : kCamposLocalizar) m_comando.ordem(c, c + QStringLiteral(", Chave2"));
    // Has to come after the registrations above, since it switches on a clause by its name.
    DefinirVisao(VisaoPrevisoes::Aberto);
    m_comando.ordenar(QStringLiteral("Vencimento"));
}

// All four view clauses are dropped first, so that two views never add up to contradictory
// conditions. Period, account and search clauses stay as they were. The last two arguments matter
// just for the Origem view.
void ConsultaPrevisoes::DefinirVisao(VisaoPrevisoes v, qint64 unificado, const QString& origem)
{
    m_visao = v;
    m_comando.remover(kVisaoAberto);
    m_comando.remover(kVisaoPago);
    m_comando.remover(kUnificado);
    m_comando.remover(kOrigem);
    // The Origem view also takes the paid clause: it lists settled titles, narrowed below by
    // Unificado and Origem.
    m_comando.usar(v == VisaoPrevisoes::Aberto ? kVisaoAberto : kVisaoPago);
    if (v == VisaoPrevisoes::Origem) {
        m_comando.usar(kUnificado, {unificado});
        m_comando.usar(kOrigem, {origem});
    }
}

// One period is in force at a time, whichever date it is on. From 1 to 31 March binds 1 March and
// 1 April at midnight, so a row of 31 March at 18:30 passes the "less than" test.
void ConsultaPrevisoes::FiltrarData(CampoDataPrevisao campo, const QDate& inicio, const QDate& fim)
{
    RemoverData();
    m_comando.usar(nomeDataPrevisao(campo), {diaPrevisao(m_b, inicio), diaPrevisao(m_b, fim.addDays(1))});
}

void ConsultaPrevisoes::RemoverData()
{
    for (const QString& c : kCamposData) m_comando.remover(kDataPrefixo + c);
}

// Account and cost centre exclude each other: RemoverConta drops both before the new one is used.
void ConsultaPrevisoes::FiltrarConta(const QString& conta)
{
    RemoverConta();
    m_comando.usar(kConta, {conta});
}

void ConsultaPrevisoes::FiltrarCentroCusto(const QString& grupo)
{
    RemoverConta();
    m_comando.usar(kCentro, {grupo});
}

void ConsultaPrevisoes::RemoverConta()
{
    m_comando.remover(kConta);
    m_comando.remover(kCentro);
}

// False means the field cannot be searched, and the current search is left untouched. Otherwise
// the old search is dropped first, so one field is searched at a time, and an empty text simply
// clears it.
bool ConsultaPrevisoes::Buscar(const QString& campo, const QString& texto)
{
    if (!kCamposLocalizar.contains(campo) || campo == u"Vencimento") return false;
    RemoverBusca();
    if (texto.isEmpty()) return true;
    // For an amount the decimal dot is turned into a comma before the pattern is made. For other
    // fields the typed text is escaped first and then wrapped in %, so it is found anywhere in the
    // column.
    const QString padrao = campo == u"Valor" ? core::ComandoSQL::PadraoValor(textoValorPrevisao(texto))
                                             : db::sql::likePatternNoCase(u'%' + db::sql::escapeLike(texto) + u'%');
    m_comando.usar(kBuscaPrefixo + campo, {padrao});
    return true;
}

void ConsultaPrevisoes::RemoverBusca()
{
    for (const QString& c : kCamposLocalizar) m_comando.remover(kBuscaPrefixo + c);
}

bool ConsultaPrevisoes::Buscando() const
{
    for (const QString& c : kCamposLocalizar)
        if (m_comando.usando(kBuscaPrefixo + c)) return true;
    return false;
}

// Names outside the list are refused, so no free text becomes an order. The field is kept twice on
// purpose: m_comando holds it for the command, and m_ordem is what Aplicar builds the keyset from.
bool ConsultaPrevisoes::Ordenar(const QString& campo)
{
    if (!kCamposLocalizar.contains(campo)) return false;
    m_comando.ordenar(campo);
    m_ordem = campo;
    return true;
}

void ConsultaPrevisoes::Aplicar(db::Query& q) const
{
    // The grid reads by keyset on the same order: no ORDER BY of its own.
    core::ComandoSQL semOrdem = m_comando;
    // The order is cleared on a copy, so m_comando keeps its own for later use.
    semOrdem.ordenar({});
    semOrdem.aplicar(q);
    using T = db::FieldType;
    // The types are set by name so that these columns are read as money, dates and integers.
    for (const char* c : {"Valor", "Juros", "Descontos"}) q.SetFieldType(QString::fromLatin1(c), T::Money);
    for (const char* c : {"Emissao", "Vencimento", "Pagamento"}) q.SetFieldType(QString::fromLatin1(c), T::DateTime);
    for (const char* c : {"Chave2", "Unificado"}) q.SetFieldType(QString::fromLatin1(c), T::Integer);
    // Chave2 must follow the sort field: paging by keyset on a field with repeated values alone
    // could skip or repeat rows, for example when several titles fall due on the same day.
    q.SetKeysetOrder(m_ordem + QStringLiteral(";Chave2"));
}

// The total is that of open forecasts, whatever view is shown. Searches are dropped from it as
// well, while the period and the account or cost centre stay. This works on a copy, so the list's
// own clauses do not change.
core::ComandoSQL ConsultaPrevisoes::comandoTotal() const
{
    core::ComandoSQL total = m_comando;
    total.remover(kVisaoPago);
    total.remover(kUnificado);
    total.remover(kOrigem);
    for (const QString& c : kCamposLocalizar) total.remover(kBuscaPrefixo + c);
    total.usar(kVisaoAberto);
    return total;
}

Currency ConsultaPrevisoes::Total(db::Database& banco) const
{
    const core::ComandoSQL total = comandoTotal();
    db::sql::Statement st = db::sql::exec(banco, total.textoTotal(), total.valores());
    if (!st->next()) return {};
    return Currency::fromRaw(db::sql::fromDb(m_b, db::FieldType::Money, st->value(0)).toLongLong());
}

// Turns the key "D0001" into "00001", which ProximaPrevisao can then read as a number.
void RenumerarPrevisaoD0001(db::Database& banco)
{
    db::sql::exec(banco, QStringLiteral("UPDATE Orcamento SET Chave = ? WHERE Chave = ?"),
                  {QStringLiteral("00001"), QStringLiteral("D0001")});
}

// Takes the next forecast number from Numeracao. If the counter there was never filled, it is
// first set to the highest number in use, so that numbering goes on from the stored rows. Both
// steps share one transaction.
QString ProximaPrevisao(db::Database& banco)
{
    db::Transaction t(banco);
    bool vazio = true;
    {
        db::sql::Statement c = db::sql::exec(banco, QStringLiteral("SELECT Previsoes FROM Numeracao"));
        // A missing row and a blank counter are treated alike. The enclosing block ends the
        // reading statement before anything is written.
        vazio = !c->next() || c->value(0).toString().trimmed().isEmpty();
    }
    if (vazio) {
        // The highest number among the stored forecasts; keys that are not
        // numbers (a "D0001" not yet renumbered) are passed over.
        qlonglong maior = 0;
        {
        db::sql::Statement m = db::sql::exec(banco, QStringLiteral("SELECT Chave FROM Orcamento WHERE Chave IS NOT NULL "
                                                                   "GROUP BY Chave ORDER BY Chave DESC"));
        while (m->next()) {
            bool ok = false;
            const qlonglong n = m->value(0).toString().trimmed().toLongLong(&ok);
            if (ok) {
                // Keys come in descending text order, where "99" stands before "00120". The first
                // gives 99 and, having two characters, does not end the loop; the second raises
                // the maximum to 120 and, with five, does.
                maior = qMax(maior, n);
                if (m->value(0).toString().size() == 5) break;   // five digits sort as numbers
            }
        }
        }
        // A highest number of 120 is stored as "00120". With no numeric key found the counter
        // stays blank, and ProximoNumero starts from that.
        if (maior > 0)
            db::sql::exec(banco, QStringLiteral("UPDATE Numeracao SET Previsoes = ?"),
                          {QStringLiteral("%1").arg(maior, 5, 10, QLatin1Char('0'))});
    }
    const QString n = core::ProximoNumero(banco, QStringLiteral("Numeracao"), QStringLiteral("Previsoes"));
    t.commit();
    return n;
}

// Hooks the rule to BeforePost, so it runs whenever a row of this table is posted, including those
// ListaPrevisoes posts.
TabelaPrevisoes::TabelaPrevisoes(db::Database& banco) : db::Table(banco, QStringLiteral("Orcamento"))
{
    BeforePost = [this](db::Dataset&) { regraAntesGravar(); };
}

// A forecast without account is refused: the user is told, and the exception stops the post before
// anything is written. Responsavel is overwritten at each save with the current user, whereas
// Criador is set once and then kept.
void TabelaPrevisoes::regraAntesGravar()
{
    if (FieldByName(QStringLiteral("Despesa")).AsString().trimmed().isEmpty()) {
        ui::ShowMessage(MensagemPlanoObrigatorio);
        throw db::Abort{};
    }
    FieldByName(QStringLiteral("Responsavel")).SetAsString(UsuarioLogado());
    db::Field& criador = FieldByName(QStringLiteral("Criador"));
    if (criador.AsString().isEmpty()) criador.SetAsString(QStringLiteral("P"));
}

// A field the table does not have gives an empty text, the same as an empty value.
QString TabelaPrevisoes::texto(const db::Row& r, const char* campo) const
{
    const int i = fieldIndex(QString::fromLatin1(campo));
    return i < 0 ? QString() : r.v[i].toString();
}

// Defaults, row and audit entry stand or fall together: the commit is reached after all have
// succeeded. The defaults are written into r itself, which is how the caller gets to see them, and
// a key already given is kept.
void TabelaPrevisoes::insertRow(db::Row& r)
{
    db::Transaction t(database());
    if (texto(r, "Chave").isEmpty()) r.v[fieldIndex(QStringLiteral("Chave"))] = ProximaPrevisao(database());
    if (texto(r, "Origem").isEmpty()) r.v[fieldIndex(QStringLiteral("Origem"))] = QStringLiteral("0");
    // Needed for the row to be seen at all: the list's fixed condition drops rows whose Custo is
    // null.
    if (texto(r, "Custo").isEmpty()) r.v[fieldIndex(QStringLiteral("Custo"))] = QStringLiteral("Não");
    db::Table::insertRow(r);
    core::RegistrarLogSeguranca(database(), OrigemAuditoriaPrevisoes, texto(r, "Documento"),
                                QStringLiteral("Inserindo"));
    t.commit();
}

void TabelaPrevisoes::updateRow(const db::Row& old, db::Row& r)
{
    db::Transaction t(database());
    db::Table::updateRow(old, r);
    core::RegistrarLogSeguranca(database(), OrigemAuditoriaPrevisoes, texto(r, "Documento"),
                                QStringLiteral("Editando"));
    t.commit();
}

void TabelaPrevisoes::deleteRow(const db::Row& r)
{
    db::Transaction t(database());
    db::Table::deleteRow(r);
    // The row is gone from the table by now; its document number comes from the copy in r.
    core::RegistrarLogSeguranca(database(), OrigemAuditoriaPrevisoes, texto(r, "Documento"),
                                QStringLiteral("Excluindo"));
    t.commit();
}

// The list gets its own check for a missing account, so a post from the grid is stopped before the
// inner table is touched.
ListaPrevisoes::ListaPrevisoes(db::Database& banco, bd::TipoBanco tipo)
    : db::Query(banco), Consulta(banco.backend(), tipo), m_tabela(banco)
{
    BeforePost = [this](db::Dataset&) {
        if (FieldByName(QStringLiteral("Despesa")).AsString().trimmed().isEmpty()) {
            ui::ShowMessage(MensagemPlanoObrigatorio);
            throw db::Abort{};
        }
    };
}

void ListaPrevisoes::AplicarConsulta() { Consulta.Aplicar(*this); }

// Fields are matched by name, and those that are not stored data or that the table lacks are
// passed over. Chave2 is left out so that typed values never replace the key of the table's row.
void ListaPrevisoes::copiar(const db::Row& r)
{
    for (int i = 0; i < FieldCount(); ++i) {
        const QString nome = Fields(i).FieldName();
        if (Fields(i).FieldKind() != db::Field::Kind::Data || nome.compare(u"Chave2", Qt::CaseInsensitive) == 0)
            continue;
        if (db::Field* f = m_tabela.FindField(nome); f && f->FieldKind() == db::Field::Kind::Data)
            f->SetValue(r.v.value(i));
    }
}

// The reverse way, this time with Chave2: the list's row receives the key, number, user and
// defaults that saving produced, without being read again.
void ListaPrevisoes::devolver(db::Row& r)
{
    for (int i = 0; i < FieldCount() && i < r.v.size(); ++i) {
        if (Fields(i).FieldKind() != db::Field::Kind::Data) continue;
        const QString nome = Fields(i).FieldName();
        if (db::Field* f = m_tabela.FindField(nome)) r.v[i] = f->Value();
    }
}

void ListaPrevisoes::insertRow(db::Row& r)
{
    if (!m_tabela.Active()) m_tabela.Open();
    m_tabela.Insert();
    copiar(r);
    // A refused post is cancelled to take the inner table out of insert mode, and the exception
    // then keeps the list from accepting the row.
    if (!m_tabela.Post()) {
        m_tabela.Cancel();
        throw db::Abort{};
    }
    devolver(r);
}

// Checks that nobody changed the row since the list read it, so that an older copy does not
// overwrite newer values. The row is found by Chave2 and compared field by field with `lida`. On
// success the table is left in edit mode, and the caller must post or cancel.
void ListaPrevisoes::editarConferido(const db::Row& lida)
{
    if (!m_tabela.Active()) m_tabela.Open();
    m_tabela.Cancel();   // what a failed try left typed is not this one's
    const QVariant chave = lida.v.value(fieldIndex(QStringLiteral("Chave2")));
    if (!m_tabela.Locate(QStringLiteral("Chave2"), chave)) throw db::Stale(QStringLiteral("Orcamento: previsão excluída"));
    m_tabela.Edit();
    for (int i = 0; i < FieldCount() && i < lida.v.size(); ++i) {
        if (Fields(i).FieldKind() != db::Field::Kind::Data) continue;
        const db::Field* f = m_tabela.FindField(Fields(i).FieldName());
        // Values are compared by the table's field type rather than by their raw form. Fields that
        // the table lacks or does not store cannot be compared and are skipped.
        if (!f || f->FieldKind() != db::Field::Kind::Data || db::sql::sameValue(f->DataType(), lida.v.value(i), f->Value()))
            continue;
        m_tabela.Cancel();
        throw db::Stale(QStringLiteral("Orcamento.%1 alterado").arg(f->FieldName()));
    }
}

// The check uses the row as first read, `old`, and the write uses the new one. Both run in one
// transaction, and a refused post leaves it by exception. The saved values go back to the list
// after it has ended.
void ListaPrevisoes::updateRow(const db::Row& old, db::Row& r)
{
    db::inTransaction(m_tabela.database(), [&] {
        editarConferido(old);
        copiar(r);
        if (!m_tabela.Post()) {
            m_tabela.Cancel();
            throw db::Abort{};
        }
    });
    devolver(r);
}

void ListaPrevisoes::deleteRow(const db::Row& r)
{
    db::inTransaction(m_tabela.database(), [&] {
        editarConferido(r);
        // The check leaves the row in edit mode, which has to be left before the delete; the
        // cursor is already on the right row.
        m_tabela.Cancel();
        m_tabela.Delete();
    });
}

// Reads each amount from the table again by its key. A key no longer there adds nothing, one given
// twice is added twice, and an empty selection gives a total of zero.
QString SomatorioSelecionados(db::Database& banco, const QList<qint64>& chaves2)
{
    Currency soma;
    for (qint64 c : chaves2) {
        db::sql::Statement st =
            db::sql::exec(banco, QStringLiteral("SELECT Valor FROM Orcamento WHERE Chave2 = ?"), {c});
        if (st->next())
            soma += Currency::fromRaw(db::sql::fromDb(banco.backend(), db::FieldType::Money, st->value(0)).toLongLong());
    }
    return QStringLiteral("O total dos títulos selecionados é: ") + formato::FormatFloat(QStringLiteral("R$ #,##0.00"), soma);
}

}
