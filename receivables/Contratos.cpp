/*
 * Numbers, guards, filters, settles and reverses contract titles. Writes to a title go through
 * TabelaContratos, whose row overrides check the user's rights and add the audit row in the same
 * transaction; settlement and reversal use that table too, so they leave "Editando" audit rows.
 * Both lock the titles in their expected state first, then write cash, stock and title before one
 * commit. The stock and cash rows carry the title's `Chave2`, and the reversal depends on finding
 * them by it.
 */
#include "receivables/Contratos.h"

#include "core/Direitos.h"
#include "core/LancamentoCaixa.h"
#include "core/Numeracao.h"
#include "platform/db/Expect.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"

#include <QRegularExpression>

namespace receivables {

namespace {

// Highest number that fits the five-digit key. Keys are compared as text by MAX, where "100000"
// would sort below "99999".
constexpr qlonglong kMaiorChaveContrato = 99999;

// Reads the highest key and adds one: "00042" gives "00043". The zero padding makes text order
// agree with numeric order; unpadded, "9" would rank above "10". It takes no lock itself, so a
// caller that stores the key must hold one.
QString chaveSeguinteContrato(db::Database& banco)
{
    db::sql::Statement st = db::sql::exec(banco, QStringLiteral("SELECT MAX(Chave) FROM Contratos"));
    const bool temLinha = st->next();
    // Checked before a missing row is taken for an empty table: a failed read must not restart the
    // numbering at "00001".
    db::sql::checkFetch(*st);
    const QString ultima = temLinha ? st->value(0).toString().trimmed() : QString();
    qlonglong numero = 0;
    // On an empty table MAX still returns a row, holding NULL; the text is then empty and the
    // number stays 0.
    if (!ultima.isEmpty()) {
        static const QRegularExpression digitosContrato(QStringLiteral("^[0-9]{1,5}$"));
        // Refused instead of converted: toLongLong gives 0 for a text such as "A12", and the next
        // key would be "00001" again.
        if (!digitosContrato.match(ultima).hasMatch())
            throw db::Error(QStringLiteral("A chave de contrato \"%1\" não é um número. Corrija-a antes de incluir "
                                           "um título.")
                                .arg(ultima));
        numero = ultima.toLongLong();
    }
    // 99998 still yields "99999"; from 99999 on there is no next key.
    if (numero >= kMaiorChaveContrato) throw db::Error(MensagemNumeracaoContratosEsgotada);
    return QStringLiteral("%1").arg(numero + 1, 5, 10, QLatin1Char('0'));
}

QVariant dataContrato(db::Backend b, const QDate& d) { return db::sql::toDb(b, db::FieldType::Date, d); }

}

QString ProximaChaveContrato(db::Database& banco)
{
    QString chave;
    // The lock lasts as long as the outermost transaction. A caller that inserts the key must
    // therefore already be in one, as insertRow is; otherwise another workstation could read the
    // same maximum before the insert.
    db::inTransaction(banco, [&] {
        // The counters row is the lock every workstation takes before it
        // reads the highest key; on SQLite the transaction already holds it.
        core::LerContador(banco, QStringLiteral("Numeracao"), QStringLiteral("Registro"));
        chave = chaveSeguinteContrato(banco);
    });
    return chave;
}

QString ChavePrevistaContrato(db::Database& banco) { return chaveSeguinteContrato(banco); }

// ---------------------------------------------------------------- TabelaContratos

TabelaContratos::TabelaContratos(db::Database& banco) : db::Table(banco, QStringLiteral("Contratos"))
{
    // A row left being typed when the table closes: kept when it has a
    // value, dropped when it has none.
    BeforeClose = [](db::Dataset& ds) {
        if (ds.state() != db::State::Insert && ds.state() != db::State::Edit) return;
        // This also covers an existing title: a value changed to zero and not posted is discarded
        // on closing, and the stored value stays.
        if (ds.FieldByName(QStringLiteral("Valor")).AsCurrency().isZero()) ds.Cancel();
        else if (!ds.Post()) throw db::Abort{};
    };
}

bool TabelaContratos::PodeExcluir() { return acoes::Tem(AcaoGuardada::ExcluirContrato); }

// An unknown column gives an empty text instead of an error.
QString TabelaContratos::texto(const db::Row& r, const char* campo) const
{
    const int i = fieldIndex(QString::fromLatin1(campo));
    return i < 0 ? QString() : r.v.value(i).toString();
}

// The row holds money as the raw integer of Currency. NULL counts as zero, so clearing a value of
// 50.00 is a lowering for updateRow.
Currency TabelaContratos::valor(const db::Row& r) const
{
    const QVariant v = r.v.value(fieldIndex(QStringLiteral("Valor")));
    return (v.isValid() && !v.isNull()) ? Currency::fromRaw(v.toLongLong()) : Currency();
}

void TabelaContratos::auditar(const QString& documento, const QString& operacao)
{
    core::RegistrarLogSeguranca(database(), OrigemAuditoriaContratos, documento, operacao);
}

void TabelaContratos::insertRow(db::Row& r)
{
    // A new title counts as one whose value was 0: a negative value lowers it.
    if (valor(r) < Currency() && !acoes::Tem(AcaoGuardada::DiminuirContrato)) throw db::Error(MensagemDiminuirContrato);
    db::inTransaction(database(), [&] {
        // Replaces whatever key the row carried, such as the one previewed by
        // ChavePrevistaContrato, which another workstation may have used meanwhile.
        r.v[fieldIndex(QStringLiteral("Chave"))] = ProximaChaveContrato(database());
        QVariant& acomp = r.v[fieldIndex(QStringLiteral("Acompanhamento"))];
        if (acomp.isNull() || acomp.toString().isEmpty()) acomp = QStringLiteral("F");
        db::Table::insertRow(r);
        // Written after the row itself, so that a refused insert leaves no audit entry; if the
        // audit fails, the insert is undone with it.
        auditar(texto(r, "Documento"), QStringLiteral("Inserindo"));
    });
}

void TabelaContratos::updateRow(const db::Row& old, db::Row& r)
{
    // Compared with the value as read: 100.00 to 80.00 needs the right, while an unchanged or
    // higher value does not. A settlement changes only other fields and so passes without it.
    if (valor(r) < valor(old) && !acoes::Tem(AcaoGuardada::DiminuirContrato)) throw db::Error(MensagemDiminuirContrato);
    db::inTransaction(database(), [&] {
        db::Table::updateRow(old, r);
        auditar(texto(r, "Documento"), QStringLiteral("Editando"));
    });
}

void TabelaContratos::deleteRow(const db::Row& r)
{
    // Checked here as well as through PodeExcluir, so a caller that never asked is still stopped.
    if (!PodeExcluir()) throw db::Error(direitos::MensagemSemPermissao);
    db::inTransaction(database(), [&] {
        db::Table::deleteRow(r);
        auditar(texto(r, "Documento"), QStringLiteral("Excluindo"));
    });
}

// ---------------------------------------------------------------- filters

QList<db::Condition> FiltroContratos::Condicoes() const
{
    // Builds the grid's conditions. Total states the same ones as SQL, so a filter added or
    // changed here must be changed there too, or the total stops matching the listed rows.
    QList<db::Condition> c;
    c << db::Condition{QStringLiteral("Recebimento"), abertos ? db::Op::IsNull : db::Op::NotNull, {}};
    if (cliente) c << db::Condition{QStringLiteral("Cliente"), db::Op::Eq, *cliente};
    if (servico) c << db::Condition{QStringLiteral("Servico"), db::Op::Eq, *servico};
    if (periodo) {
        const QString campo = periodo->campo == CampoDataContrato::Emissao ? QStringLiteral("Emissao")
                                                                            : QStringLiteral("Vencimento");
        // Both ends belong to the period: a title due on the last day is listed.
        c << db::Condition{campo, db::Op::Ge, periodo->inicio} << db::Condition{campo, db::Op::Le, periodo->fim};
    }
    return c;
}

core::ComandoSQL FiltroContratos::Total(db::Backend b) const
{
    core::ComandoSQL q(QString(), QStringLiteral("SELECT SUM(Valor) FROM Contratos"));
    // These only declare the possible conditions by name; the calls to usar below choose the ones
    // that apply and supply their values in the order of the question marks.
    q.condicao(QStringLiteral("Abertos"), QStringLiteral("Recebimento IS NULL"))
        .condicao(QStringLiteral("Baixados"), QStringLiteral("Recebimento IS NOT NULL"))
        .condicao(QStringLiteral("Cliente"), QStringLiteral("Cliente = ?"))
        .condicao(QStringLiteral("Servico"), QStringLiteral("Servico = ?"))
        .condicao(QStringLiteral("Vencimento"), QStringLiteral("Vencimento >= ? AND Vencimento <= ?"))
        .condicao(QStringLiteral("Emissao"), QStringLiteral("Emissao >= ? AND Emissao <= ?"));
    q.usar(abertos ? QStringLiteral("Abertos") : QStringLiteral("Baixados"));
    if (cliente) q.usar(QStringLiteral("Cliente"), {*cliente});
    if (servico) q.usar(QStringLiteral("Servico"), {*servico});
    if (periodo)
        q.usar(periodo->campo == CampoDataContrato::Emissao ? QStringLiteral("Emissao") : QStringLiteral("Vencimento"),
               {dataContrato(b, periodo->inicio), dataContrato(b, periodo->fim)});
    return q;
}

Currency SomaContratos(db::Database& banco, const FiltroContratos& filtro)
{
    const core::ComandoSQL q = filtro.Total(banco.backend());
    db::sql::Statement st = db::sql::exec(banco, q.textoTotal(), q.valores());
    const bool temLinha = st->next();
    db::sql::checkFetch(*st);
    // With no matching title SUM returns one row holding NULL, which the conversion below turns
    // into zero.
    if (!temLinha) return {};
    return Currency::fromRaw(db::sql::fromDb(banco.backend(), db::FieldType::Money, st->value(0)).toLongLong());
}

// ---------------------------------------------------------------- settlement

namespace {

// A title as read before its settlement writes anything, with the client's name and the service's
// description already looked up.
struct TituloContrato {
    QString chave, documento, cliente, nomeCliente, planoContas, descricaoServico;
    Currency valor;
    QDate emissao, vencimento;
};

// Left joins keep a title whose client or service is not registered; its name or description is
// then empty. The settled state is not looked at, so callers that care must lock and check it
// first.
TituloContrato lerTituloContrato(db::Database& banco, qint64 chave2)
{
    const db::Backend b = banco.backend();
    db::sql::Statement st = db::sql::exec(
        banco,
        QStringLiteral("SELECT c.Chave, c.Documento, c.Cliente, cl.Nome, c.PlanoContas, p.Descricao, c.Valor, "
                       "c.Emissao, c.Vencimento FROM Contratos c "
                       "LEFT JOIN Cad_Clientes cl ON cl.Cliente = c.Cliente "
                       "LEFT JOIN Cad_Produtos p ON p.Produto = c.Servico WHERE c.Chave2 = ?"),
        {chave2});
    const bool temLinha = st->next();
    db::sql::checkFetch(*st);
    if (!temLinha) throw db::Error(QStringLiteral("O título de contrato %1 não existe mais.").arg(chave2));
    TituloContrato t;
    t.chave = st->value(0).toString();
    t.documento = st->value(1).toString();
    t.cliente = st->value(2).toString();
    t.nomeCliente = st->value(3).toString();
    t.planoContas = st->value(4).toString();
    t.descricaoServico = st->value(5).toString();
    t.valor = Currency::fromRaw(db::sql::fromDb(b, db::FieldType::Money, st->value(6)).toLongLong());
    t.emissao = db::sql::fromDb(b, db::FieldType::Date, st->value(7)).toDate();
    t.vencimento = db::sql::fromDb(b, db::FieldType::Date, st->value(8)).toDate();
    return t;
}

// Moves the table to one title in edit state (read again under its lock).
void editarTituloContrato(TabelaContratos& t, qint64 chave2)
{
    // Narrowed to one identity, so the edit cannot land on another title. The caller posts and
    // closes the table.
    t.SetFilter({db::Condition{QStringLiteral("Chave2"), db::Op::Eq, chave2}});
    t.Open();
    if (t.IsEmpty()) throw db::Error(QStringLiteral("O título de contrato %1 não existe mais.").arg(chave2));
    t.Edit();
}

// The stock row that records a settled title's service as sold; its
// reversal finds it by `PCadastro` = the title's `Chave2`.
void lancarEstoqueDoContrato(db::Database& banco, const TituloContrato& t, qint64 chave2, const QDate& data,
                             Currency preco)
{
    const db::Backend b = banco.backend();
    // `PCadastro` is a money column, so the identity is stored as a whole currency amount.
    // EstornarContrato converts it the same way to find the row; changing one side alone would
    // leave stock rows behind.
    db::sql::exec(banco,
                  QStringLiteral("INSERT INTO Estoque (Chave1, Data, Produto, Quantidade, Custo, Preco, Tipo, ER, "
                                 "Faturado, IPI, Cliente, Documento, Historico, PCadastro) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {t.chave, db::sql::toDb(b, db::FieldType::DateTime, QDateTime(data, QTime(0, 0))), ProdutoContrato,
                   -1.0, db::sql::toDb(b, db::FieldType::Money, qlonglong(0)),
                   db::sql::toDb(b, db::FieldType::Money, qlonglong(preco.raw())), TipoEstoqueContrato,
                   QStringLiteral("T"), QStringLiteral("1"), 0.0, t.cliente, t.documento, t.descricaoServico.left(100),
                   db::sql::toDb(b, db::FieldType::Money, qlonglong(Currency::fromInt(chave2).raw()))});
}

void exigirDireitoBaixaContratos()
{
    acoes::Exigir(AcaoGuardada::BaixarContrato);
}

}

QList<LinhaComprovanteContrato> BaixarContratos(db::Database& banco, const QList<qint64>& chaves2,
                                               const ParametrosBaixaContrato& p)
{
    exigirDireitoBaixaContratos();
    QList<LinhaComprovanteContrato> linhas;
    db::Transaction tr(banco);
    // The titles as the window listed them: open, for as long as this runs.
    db::Expect(banco, QStringLiteral("Contratos")).keys(QStringLiteral("Chave2"), chaves2).isNull(QStringLiteral("Recebimento")).lock();
    // All titles are read before the first write, so the total can be compared while nothing has
    // changed. The list runs parallel to `chaves2`, and the loop below pairs them by index.
    QList<TituloContrato> titulos;
    Currency total;
    for (qint64 chave2 : chaves2) {
        titulos << lerTituloContrato(banco, chave2);
        total += titulos.last().valor;
    }
    // Catches a value edited since the dialog opened: with 300.00 shown and one title raised from
    // 100.00 to 120.00, the sum is now 320.00 and the settlement stops.
    if (p.totalMostrado && total != *p.totalMostrado) throw db::Stale(QStringLiteral("total dos contratos"));
    for (int i = 0; i < chaves2.size(); ++i) {
        const qint64 chave2 = chaves2[i];
        const TituloContrato& t = titulos[i];
        core::LancamentoCaixa l;
        l.data = p.data.date();
        // The cash row is dated by the settlement but belongs to the issue date: issued on 10
        // March and settled on 5 April, it keeps 10 March here.
        l.competencia = t.emissao;
        l.documento = p.documento;
        // Gives "document - client - service"; without a document the text starts at the client's
        // name.
        l.historico = (t.documento.isEmpty() ? QString() : t.documento + QStringLiteral(" - ")) + t.nomeCliente
            + QStringLiteral(" - ") + t.descricaoServico;
        l.valor = t.valor;
        l.operacao = p.operacao;
        l.despesaEscolhida = p.planoContas;
        l.despesaDoItem = t.planoContas;
        l.grupoEscolhido = p.centroCustos;
        l.origem = OrigemCaixaContrato;
        // The names cross over: `chave2` of the cash row takes the title's `Chave`, and `chave3`
        // its `Chave2`, the identity the reversal deletes by.
        l.chave2 = t.chave;
        l.chave3 = chave2;
        core::LancarCaixa(banco, l);

        lancarEstoqueDoContrato(banco, t, chave2, p.data.date(), t.valor);

        TabelaContratos titulo(banco);
        editarTituloContrato(titulo, chave2);
        titulo.FieldByName(QStringLiteral("Recebimento")).SetAsDate(p.data.date());
        // The title keeps only the first ten characters of the document; the cash row above is
        // given the whole text.
        titulo.FieldByName(QStringLiteral("Documento2")).SetAsString(p.documento.left(10));
        // Posted explicitly, since closing the table would cancel the edit of a title whose value
        // is zero.
        titulo.Post();
        titulo.Close();

        linhas << LinhaComprovanteContrato{t.vencimento, t.documento, t.nomeCliente, t.valor};
    }
    // The lines are returned only after the commit, so a voucher never lists a settlement that was
    // undone.
    tr.commit();
    return linhas;
}

// Neither the right nor the settled state is checked here, and no transaction is opened; these are
// left to the caller. `preco` may differ from the title's value.
void LancarEstoqueContrato(db::Database& banco, qint64 chave2, const QDate& data, Currency preco)
{
    lancarEstoqueDoContrato(banco, lerTituloContrato(banco, chave2), chave2, data, preco);
}

void EstornarContrato(db::Database& banco, qint64 chave2)
{
    exigirDireitoBaixaContratos();
    const db::Backend b = banco.backend();
    db::Transaction tr(banco);
    // Taken before the deletes, so that of two workstations reversing the same title the second
    // finds it open and stops.
    db::Expect(banco, QStringLiteral("Contratos")).equals(QStringLiteral("Chave2"), chave2).notNull(QStringLiteral("Recebimento")).lock();
    db::sql::exec(banco, QStringLiteral("DELETE FROM Estoque WHERE Produto = ? AND PCadastro = ?"),
                  {ProdutoContrato, db::sql::toDb(b, db::FieldType::Money, qlonglong(Currency::fromInt(chave2).raw()))});
    core::ExcluirLancamentosCaixa(banco, {OrigemCaixaContrato}, chave2, false);
    TabelaContratos titulo(banco);
    editarTituloContrato(titulo, chave2);
    // Clearing the date is what returns the title to the open view, as the filters test nothing
    // else for it.
    titulo.FieldByName(QStringLiteral("Recebimento")).Clear();
    titulo.Post();
    titulo.Close();
    tr.commit();
}

}
