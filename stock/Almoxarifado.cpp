#include "stock/Almoxarifado.h"

#include "core/Numeracao.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "sales/Parcelas.h"

#include <QRegularExpression>
#include <cmath>

namespace almoxarifado {

namespace {

QVariant moedaAlmox(db::Database& banco, Currency c)
{
    return db::sql::toDb(banco.backend(), db::FieldType::Money, QVariant(qlonglong(c.raw())));
}
QVariant dataAlmox(db::Database& banco, const QDate& d)
{
    return db::sql::toDb(banco.backend(), db::FieldType::Date, d.isValid() ? QVariant(d) : QVariant());
}
Currency lerMoedaAlmox(db::Database& banco, const QVariant& v)
{
    const QVariant c = db::sql::fromDb(banco.backend(), db::FieldType::Money, v);
    return c.isNull() ? Currency() : Currency::fromRaw(c.toLongLong());
}
QDate lerDataAlmox(db::Database& banco, const QVariant& v)
{
    return db::sql::fromDb(banco.backend(), db::FieldType::Date, v).toDate();
}
QString textoAlmox(const QVariant& v) { return v.toString().trimmed(); }

// A whole number of cents of a real amount, halves to the even neighbour.
qint64 centavosAlmox(double v)
{
    return qint64(std::nearbyint(v * 100.0));   // the default rounding mode takes halves to even
}

}

// ------------------------------------------------------------ items and sectors

QString ProximoCodigoItem(const QStringList& codigos)
{
    qlonglong maior = 0;
    static const QRegularExpression naoDigito(QStringLiteral("[^0-9]"));
    for (const QString& c : codigos) {
        QString digitos = c;
        digitos.remove(naoDigito);
        bool ok = false;
        const qlonglong n = digitos.toLongLong(&ok);
        if (ok) maior = qMax(maior, n);
    }
    return QStringLiteral("A") + QStringLiteral("%1").arg(maior + 1, 4, 10, QLatin1Char('0'));
}

QString ProximoCodigoItem(db::Database& banco)
{
    QStringList codigos;
    db::sql::Statement st = db::sql::exec(banco, QStringLiteral("SELECT Produto FROM ProdutosAlmoxarifado"));
    while (st->next()) codigos << st->value(0).toString();
    return ProximoCodigoItem(codigos);
}

QString ProximoCodigoSetor(db::Database& banco)
{
    QString ultimo;
    {
        db::sql::Statement st = db::sql::exec(banco, QStringLiteral("SELECT MAX(CodSetor) FROM Cad_Setores"));
        if (st->next()) ultimo = st->value(0).toString();
    }
    // Leading blanks go; an empty code counts as 0 (" 07" is 7).
    int i = 0;
    while (i < ultimo.size() && ultimo[i] == QLatin1Char(' ')) ++i;
    const QString codigo = ultimo.mid(i).trimmed();
    const int n = codigo.isEmpty() ? 0 : codigo.toInt();
    return QStringLiteral("%1").arg(n + 1, 3, 10, QLatin1Char('0'));
}

namespace {
bool existeAlmox(db::Database& banco, const QString& sql, const QString& valor)
{
    db::sql::Statement st = db::sql::exec(banco, sql, {valor});
    return st->next() && st->value(0).toLongLong() > 0;
}
}

std::optional<QString> ImpedimentoExclusaoItem(db::Database& banco, const QString& produto)
{
    if (existeAlmox(banco, QStringLiteral("SELECT COUNT(*) FROM EstoqueAlmoxarifado WHERE Produto = ?"), produto))
        return QStringLiteral("Este produto possui movimentação no almoxarifado e não pode ser excluído.");
    // The purchase orders' lines, once their table is there.
    if (db::Schema::find(QStringLiteral("EstoquePedidoAlmoxarifado")) &&
        existeAlmox(banco, QStringLiteral("SELECT COUNT(*) FROM EstoquePedidoAlmoxarifado WHERE Produto = ?"), produto))
        return QStringLiteral("Este produto consta em pedidos do almoxarifado e não pode ser excluído.");
    return std::nullopt;
}

std::optional<QString> ImpedimentoExclusaoSetor(db::Database& banco, const QString& setor)
{
    if (db::Schema::find(QStringLiteral("SaidaAlmoxarifado")) &&
        existeAlmox(banco, QStringLiteral("SELECT COUNT(*) FROM SaidaAlmoxarifado WHERE CodSetor = ?"), setor))
        return QStringLiteral("Este setor possui saídas do almoxarifado e não pode ser excluído.");
    return std::nullopt;
}

double EstoqueItem(db::Database& banco, const QString& produto, const QDate& ate)
{
    QString sql = QStringLiteral("SELECT SUM(Quantidade) FROM EstoqueAlmoxarifado WHERE Produto = ? AND Cancelado = 'F'");
    QVariantList v{produto};
    if (ate.isValid()) {
        sql += QStringLiteral(" AND Data <= ?");
        v << dataAlmox(banco, ate);
    }
    db::sql::Statement st = db::sql::exec(banco, sql, v);
    return st->next() ? st->value(0).toDouble() : 0.0;
}

// ------------------------------------------------------------ entries

QString ProximaEntrada(db::Database& banco)
{
    QString n;
    db::inTransaction(banco, [&] {
        bool vazio = true;
        {
            db::sql::Statement c = db::sql::exec(banco, QStringLiteral("SELECT EntradaAlmoxarifado FROM Numeracao"));
            vazio = !c->next() || c->value(0).toString().trimmed().isEmpty();
        }
        if (vazio) {
            // Numbering goes on after the entries already stored.
            qlonglong maior = 0;
            {
                db::sql::Statement m = db::sql::exec(banco, QStringLiteral("SELECT Chave FROM EntradaAlmoxarifado"));
                while (m->next()) {
                    bool ok = false;
                    const qlonglong k = m->value(0).toString().trimmed().toLongLong(&ok);
                    if (ok) maior = qMax(maior, k);
                }
            }
            if (maior > 0)
                db::sql::exec(banco, QStringLiteral("UPDATE Numeracao SET EntradaAlmoxarifado = ?"),
                              {QStringLiteral("%1").arg(maior, 5, 10, QLatin1Char('0'))});
        }
        n = core::ProximoNumero(banco, QStringLiteral("Numeracao"), QStringLiteral("EntradaAlmoxarifado"));
    });
    return n;
}

QString NovaEntrada(db::Database& banco, const QString& usuario, const QDate& hoje)
{
    QString chave;
    db::inTransaction(banco, [&] {
        chave = ProximaEntrada(banco);
        db::sql::exec(banco,
                      QStringLiteral("INSERT INTO EntradaAlmoxarifado (Chave, Responsavel, ER, Data, Chegada) "
                                     "VALUES (?, ?, 'F', ?, ?)"),
                      {chave, usuario.left(50), dataAlmox(banco, hoje), dataAlmox(banco, hoje)});
    });
    return chave;
}

std::optional<Entrada> LerEntrada(db::Database& banco, const QString& chave)
{
    db::sql::Statement st = db::sql::exec(
        banco,
        QStringLiteral("SELECT Chave, Fornecedor, Documento, Despesa, TpRecebimento, CFOP, ER, Responsavel, Observacoes, "
                       "Transportador, DocTransportador, Selo, Data, Chegada, Cancelado, DescontoPer, DescontoValor, "
                       "Frete, ICMSubs, DespesasAcessorias, Observacoes2 FROM EntradaAlmoxarifado WHERE Chave = ?"),
        {chave});
    if (!st->next()) return std::nullopt;
    Entrada e;
    e.chave = textoAlmox(st->value(0));
    e.fornecedor = textoAlmox(st->value(1));
    e.documento = textoAlmox(st->value(2));
    e.despesa = textoAlmox(st->value(3));
    e.tpRecebimento = textoAlmox(st->value(4));
    e.cfop = textoAlmox(st->value(5));
    e.er = textoAlmox(st->value(6));
    e.responsavel = textoAlmox(st->value(7));
    e.observacoes = st->value(8).toString();
    e.transportador = textoAlmox(st->value(9));
    e.docTransportador = textoAlmox(st->value(10));
    e.selo = textoAlmox(st->value(11));
    e.data = lerDataAlmox(banco, st->value(12));
    e.chegada = lerDataAlmox(banco, st->value(13));
    e.cancelado = lerDataAlmox(banco, st->value(14));
    e.descontoPer = st->value(15).toDouble();
    e.descontoValor = lerMoedaAlmox(banco, st->value(16));
    e.frete = lerMoedaAlmox(banco, st->value(17));
    e.icmSubs = lerMoedaAlmox(banco, st->value(18));
    e.despesasAcessorias = lerMoedaAlmox(banco, st->value(19));
    e.observacoes2 = st->value(20).toString();
    return e;
}

QList<LinhaEntrada> LinhasEntrada(db::Database& banco, const QString& chave)
{
    QList<LinhaEntrada> r;
    db::sql::Statement st = db::sql::exec(
        banco,
        QStringLiteral("SELECT E.Chave2, E.Produto, E.Quantidade, E.Preco, E.IPI, E.ICMS, E.CFOP, P.ReducaoBase "
                       "FROM EstoqueAlmoxarifado E LEFT JOIN ProdutosAlmoxarifado P ON P.Produto = E.Produto "
                       "WHERE E.Chave1 = ? AND E.Tipo = 'Entrada' ORDER BY E.Chave2"),
        {chave});
    while (st->next()) {
        LinhaEntrada l;
        l.chave2 = st->value(0).toLongLong();
        l.produto = textoAlmox(st->value(1));
        l.quantidade = st->value(2).toDouble();
        l.preco = lerMoedaAlmox(banco, st->value(3));
        l.ipi = st->value(4).toDouble();
        l.icms = st->value(5).toDouble();
        l.cfop = textoAlmox(st->value(6));
        l.reducaoBase = st->value(7).toDouble();
        r << l;
    }
    return r;
}

double Mercadorias(const QList<LinhaEntrada>& linhas)
{
    double g = 0;
    for (const LinhaEntrada& l : linhas) g += l.total() + l.total() * l.ipi / 100.0;
    return g;
}

double TotalEntrada(const Entrada& e, const QList<LinhaEntrada>& linhas)
{
    const double g = Mercadorias(linhas);
    return g - g * e.descontoPer / 100.0 - e.descontoValor.toDouble() + e.frete.toDouble() + e.icmSubs.toDouble() +
           e.despesasAcessorias.toDouble();
}

std::optional<FalhaCabecalho> VerificarCabecalho(const QDate& data, const QString& despesa)
{
    if (!data.isValid()) return FalhaCabecalho{MensagemDataObrigatoria, QStringLiteral("Data")};
    if (despesa.trimmed().isEmpty()) return FalhaCabecalho{MensagemPlanoObrigatorio, QStringLiteral("Despesa")};
    return std::nullopt;
}

// ------------------------------------------------------------ instalments

std::optional<QList<double>> PrazosDaForma(db::Database& banco, const QString& faturador)
{
    if (faturador.trimmed().isEmpty()) return std::nullopt;
    db::sql::Statement st = db::sql::exec(
        banco,
        QStringLiteral("SELECT Prazo01, Prazo02, Prazo03, Prazo04, Prazo05, Prazo06, Prazo07, Prazo08, Prazo09, "
                       "Prazo10, Prazo11, Prazo12 FROM Cad_Faturadores WHERE Faturador = ?"),
        {faturador.trimmed()});
    if (!st->next()) return std::nullopt;
    QList<double> p;
    for (int i = 0; i < 12; ++i) p << st->value(i).toDouble();
    return p;
}

QList<PrevisaoCalculada> CalcularPrevisoes(const ParametrosDivisao& p)
{
    QList<PrevisaoCalculada> r;
    const QList<double> prazos = p.prazos.value_or(QList<double>{});
    const int n = sales::QuantidadeDeParcelas(prazos);
    auto prazo = [&](int i) { return i <= prazos.size() ? prazos[i - 1] : 0.0; };
    auto vencimento = [&](int i) { return p.emissao.addDays(qint64(prazo(i))); };
    Currency base = p.total;
    if (p.freteSeparado) {
        if (p.frete > Currency()) r.append({vencimento(n), p.frete, p.documentoFrete, true});
        base = p.total - p.frete;
    }
    for (const sales::Parcela& pc : sales::DividirParcelas(base, prazos, n)) {
        const QString doc = p.sufixo ? QStringLiteral("%1 %2/%3").arg(p.documento).arg(pc.numero).arg(pc.quantidade)
                                     : QString();
        r.append({vencimento(pc.numero), pc.valor, doc, false});
    }
    return r;
}

bool TemPrevisaoPaga(db::Database& banco, const QString& chave)
{
    db::sql::Statement st = db::sql::exec(
        banco, QStringLiteral("SELECT COUNT(*) FROM Orcamento WHERE Chave = ? AND Criador = 'A' AND Pagamento IS NOT NULL"),
        {chave});
    return st->next() && st->value(0).toLongLong() > 0;
}

QString GrupoDaConta(db::Database& banco, const QString& despesa)
{
    if (despesa.trimmed().isEmpty()) return {};
    db::sql::Statement st = db::sql::exec(banco, QStringLiteral("SELECT Grupo FROM Despesas WHERE Despesa = ?"), {despesa});
    return st->next() ? textoAlmox(st->value(0)) : QString();
}

namespace {
QString nomeFornecedorAlmox(db::Database& banco, const QString& fornecedor)
{
    if (fornecedor.isEmpty()) return {};
    db::sql::Statement st =
        db::sql::exec(banco, QStringLiteral("SELECT RazaoSocial FROM Cad_Fornecedores WHERE Fornecedor = ?"), {fornecedor});
    return st->next() ? textoAlmox(st->value(0)) : QString();
}
}

CompletarPrevisao DadosPrevisao(db::Database& banco, const Entrada& e)
{
    CompletarPrevisao c;
    c.documento = e.documento;
    c.historico = nomeFornecedorAlmox(banco, e.fornecedor);
    c.er = e.er;
    c.responsavel = e.responsavel;
    c.emissao = e.data.isValid() ? e.data : QDate::currentDate();
    return c;
}

ResultadoPrevisoes GerarPrevisoes(db::Database& banco, const QString& chave)
{
    ResultadoPrevisoes r = ResultadoPrevisoes::Geradas;
    db::inTransaction(banco, [&] {
        r = ResultadoPrevisoes::Geradas;
        const std::optional<Entrada> e = LerEntrada(banco, chave);
        if (!e) {
            r = ResultadoPrevisoes::Suprimidas;
            return;
        }
        const double t = TotalEntrada(*e, LinhasEntrada(banco, chave));
        double s = 0;
        bool paga = false;
        {
            db::sql::Statement st = db::sql::exec(
                banco, QStringLiteral("SELECT Valor, Pagamento FROM Orcamento WHERE Chave = ? AND Criador = 'A'"), {chave});
            while (st->next()) {
                s += std::fabs(lerMoedaAlmox(banco, st->value(0)).toDouble());
                if (!st->value(1).isNull()) paga = true;
            }
        }
        if (paga) {
            r = ResultadoPrevisoes::Baixada;
            return;
        }
        if (centavosAlmox(t) == centavosAlmox(s)) {
            r = ResultadoPrevisoes::Mantidas;
            return;
        }
        if (centavosAlmox(t) < 0) {
            r = ResultadoPrevisoes::Negativo;
            return;
        }
        db::sql::exec(banco, QStringLiteral("DELETE FROM Orcamento WHERE Chave = ? AND Criador = 'A'"), {chave});
        if (centavosAlmox(t) == 0) return;
        if (e->cancelado.isValid()) {
            r = ResultadoPrevisoes::Suprimidas;
            return;
        }
        if (!e->cfop.isEmpty()) {
            db::sql::Statement st = db::sql::exec(banco, QStringLiteral("SELECT CARCAP FROM CFOP WHERE Chave = ?"), {e->cfop});
            if (st->next()) {
                const QString carcap = textoAlmox(st->value(0));
                if (!carcap.isEmpty() && carcap != QStringLiteral("Sim")) {
                    r = ResultadoPrevisoes::Suprimidas;
                    return;
                }
            }
        }
        ParametrosDivisao p;
        p.total = Currency::fromDouble(t);
        p.frete = e->frete;
        p.emissao = e->data.isValid() ? e->data : QDate::currentDate();
        p.prazos = PrazosDaForma(banco, e->tpRecebimento);
        p.documento = e->documento;
        p.documentoFrete = e->docTransportador;
        const CompletarPrevisao c = DadosPrevisao(banco, *e);
        const QString transportador = nomeFornecedorAlmox(banco, e->transportador);
        const QString grupo = GrupoDaConta(banco, e->despesa);
        for (const PrevisaoCalculada& pc : CalcularPrevisoes(p)) {
            const QString historico = pc.frete ? transportador : c.historico;
            const QString documento = pc.documento.isEmpty() ? c.documento : pc.documento;
            db::sql::exec(banco,
                          QStringLiteral("INSERT INTO Orcamento (Chave, Criador, Emissao, Vencimento, Documento, Valor, "
                                         "Historico, Observacoes, Despesa, Grupo, Responsavel, ER, Custo, Origem) "
                                         "VALUES (?, 'A', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'Não', '0')"),
                          {chave, dataAlmox(banco, c.emissao), dataAlmox(banco, pc.vencimento), documento,
                           moedaAlmox(banco, pc.valor.rounded(2)), historico.left(100), e->observacoes.left(255),
                           e->despesa, grupo.isEmpty() ? QVariant() : QVariant(grupo), c.responsavel, c.er});
        }
    });
    return r;
}

// ------------------------------------------------------------ cost update

std::optional<Currency> CustoDaLinha(const LinhaEntrada& l, const Entrada& e, double v)
{
    if (l.quantidade == 0 || v == 0) return std::nullopt;
    auto parte = [&](Currency a) { return (l.total() * a.toDouble() / v) / l.quantidade; };
    const double preco = l.preco.toDouble();
    const double custo = preco + preco * l.ipi / 100.0 - parte(e.descontoValor) + parte(e.despesasAcessorias) +
                         parte(e.icmSubs) + parte(e.frete);
    return Currency::fromDouble(custo);
}

int AtualizarCusto(db::Database& banco, const QString& chave)
{
    int alterados = 0;
    db::inTransaction(banco, [&] {
        alterados = 0;
        const std::optional<Entrada> e = LerEntrada(banco, chave);
        if (!e) return;
        QSet<QString> emEstoque;
        {
            db::sql::Statement st = db::sql::exec(
                banco, QStringLiteral("SELECT Produto, SUM(Quantidade) FROM EstoqueAlmoxarifado WHERE Cancelado = 'F' "
                                      "GROUP BY Produto"));
            while (st->next()) emEstoque.insert(textoAlmox(st->value(0)));
        }
        double v = 0;
        {
            db::sql::Statement st = db::sql::exec(
                banco, QStringLiteral("SELECT SUM(Quantidade * Preco) FROM EstoqueAlmoxarifado WHERE Tipo = 'Entrada' "
                                      "AND Chave1 = ?"),
                {chave});
            if (st->next()) v = st->value(0).toDouble();
        }
        for (const LinhaEntrada& l : LinhasEntrada(banco, chave)) {
            if (!emEstoque.contains(l.produto)) continue;
            const std::optional<Currency> custo = CustoDaLinha(l, *e, v);
            if (!custo) continue;
            db::sql::Statement st = db::sql::exec(banco, QStringLiteral("UPDATE ProdutosAlmoxarifado SET Custo = ? WHERE Produto = ?"),
                                                  {moedaAlmox(banco, *custo), l.produto});
            if (st->numRowsAffected() > 0) ++alterados;
        }
    });
    return alterados;
}

// ------------------------------------------------------------ head changes

void PropagarData(db::Database& banco, const QString& chave, const QDate& data)
{
    db::sql::exec(banco, QStringLiteral("UPDATE Orcamento SET Emissao = ? WHERE Chave = ? AND Criador = 'A'"),
                  {dataAlmox(banco, data), chave});
}

void PropagarER(db::Database& banco, const QString& chave, const QString& er)
{
    db::sql::exec(banco, QStringLiteral("UPDATE Orcamento SET ER = ? WHERE Chave = ? AND Criador = 'A'"), {er, chave});
}

void PropagarDocumento(db::Database& banco, const QString& chave, int tamanhoAnterior, const QString& documento)
{
    db::inTransaction(banco, [&] {
        QList<QPair<qint64, QString>> novos;
        {
            db::sql::Statement st = db::sql::exec(
                banco, QStringLiteral("SELECT Chave2, Documento FROM Orcamento WHERE Chave = ? AND Criador = 'A'"), {chave});
            while (st->next())
                novos.append({st->value(0).toLongLong(),
                              (documento + st->value(1).toString().mid(qMax(0, tamanhoAnterior))).left(10)});
        }
        for (const auto& [chave2, doc] : novos)
            db::sql::exec(banco, QStringLiteral("UPDATE Orcamento SET Documento = ? WHERE Chave2 = ?"), {doc, chave2});
        db::sql::exec(banco, QStringLiteral("UPDATE EstoqueAlmoxarifado SET Documento = ? WHERE Chave1 = ? AND Tipo = 'Entrada'"),
                      {documento, chave});
    });
}

bool DocumentoJaUtilizado(db::Database& banco, const QString& chave, const QString& fornecedor, const QString& documento)
{
    if (fornecedor.trimmed().isEmpty() || documento.trimmed().isEmpty()) return false;
    db::sql::Statement st = db::sql::exec(
        banco,
        QStringLiteral("SELECT COUNT(*) FROM EntradaAlmoxarifado WHERE Fornecedor = ? AND Documento = ? AND Chave <> ?"),
        {fornecedor.trimmed(), documento.trimmed(), chave});
    return st->next() && st->value(0).toLongLong() > 0;
}

bool CaractereDocumentoAceito(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QChar(8);
}

// ------------------------------------------------------------ cancellation

bool SemMovimentacao(db::Database& banco, const QString& chave)
{
    db::sql::Statement a = db::sql::exec(
        banco, QStringLiteral("SELECT COUNT(*) FROM EstoqueAlmoxarifado WHERE Chave1 = ? AND Tipo = 'Entrada'"), {chave});
    if (a->next() && a->value(0).toLongLong() > 0) return false;
    db::sql::Statement b =
        db::sql::exec(banco, QStringLiteral("SELECT COUNT(*) FROM Orcamento WHERE Chave = ? AND Criador = 'A'"), {chave});
    return !(b->next() && b->value(0).toLongLong() > 0);
}

ResultadoCancelamento Cancelar(db::Database& banco, const QString& chave, const QString& motivo, const QString& usuario,
                               const QDate& hoje)
{
    ResultadoCancelamento r = ResultadoCancelamento::Cancelada;
    db::inTransaction(banco, [&] {
        if (SemMovimentacao(banco, chave)) {
            db::sql::exec(banco, QStringLiteral("DELETE FROM EntradaAlmoxarifado WHERE Chave = ?"), {chave});
            r = ResultadoCancelamento::Excluida;
            return;
        }
        // Deleting a paid forecast would leave its cash row without origin.
        if (TemPrevisaoPaga(banco, chave)) {
            r = ResultadoCancelamento::RecusadaBaixa;
            return;
        }
        db::sql::exec(banco,
                      QStringLiteral("UPDATE EstoqueAlmoxarifado SET Cancelado = 'T', Data = ?, Historico = ? "
                                     "WHERE Chave1 = ? AND Tipo = 'Entrada'"),
                      {dataAlmox(banco, hoje), motivo.left(50), chave});
        db::sql::exec(banco, QStringLiteral("DELETE FROM Orcamento WHERE Chave = ? AND Criador = 'A'"), {chave});
        db::sql::exec(banco, QStringLiteral("UPDATE EntradaAlmoxarifado SET Cancelado = ?, Responsavel = ? WHERE Chave = ?"),
                      {dataAlmox(banco, hoje), usuario.left(50), chave});
        r = ResultadoCancelamento::Cancelada;
    });
    return r;
}

// ------------------------------------------------------------ entry invoice

NumeroNota NumerarNotaEntrada(db::Database& banco, db::Database& empresa, const QString& chave)
{
    NumeroNota n;
    db::inTransaction(banco, [&] {
        n = {};
        const std::optional<Entrada> e = LerEntrada(banco, chave);
        if (!e) throw db::Error(QStringLiteral("Entrada não encontrada."));
        if (!e->selo.isEmpty()) {
            n.documento = e->documento;
            n.selo = e->selo;
            return;
        }
        // On the main database the counters share this transaction; on
        // another one they are taken in their own.
        const core::NumeroContador nf = core::ProximoContadorEmpresa(empresa, core::ContadorEmpresa::NF2);
        const core::NumeroContador selo = core::ProximoContadorEmpresa(empresa, core::ContadorEmpresa::Selo2);
        n.documento = QStringLiteral("%1").arg(nf.numero, 5, 10, QLatin1Char('0'));
        n.selo = QStringLiteral("%1").arg(selo.numero, 9, 10, QLatin1Char('0'));
        n.novo = true;
        db::sql::exec(banco, QStringLiteral("UPDATE EntradaAlmoxarifado SET Documento = ?, Selo = ? WHERE Chave = ?"),
                      {n.documento, n.selo, chave});
        PropagarDocumento(banco, chave, e->documento.size(), n.documento);
    });
    return n;
}

bool CFOPSemICMS(const QString& cfopCodigo)
{
    const QString c = cfopCodigo.trimmed();
    return c == QStringLiteral("5.915") || c == QStringLiteral("3.202");
}

TotaisNota CalcularTotaisNota(const QList<LinhaEntrada>& linhas, const QString& cfopCodigo, Currency descontoValor,
                              Currency icmSubs)
{
    TotaisNota t;
    for (const LinhaEntrada& l : linhas) {
        t.mercadorias += l.total();
        t.quantidade += l.quantidade;
        t.ipi += l.total() * l.ipi / 100.0;
    }
    const double desconto = descontoValor.toDouble();
    double parteDesconto = 0;
    if (!CFOPSemICMS(cfopCodigo)) {
        for (const LinhaEntrada& l : linhas) {
            if (l.icms <= 0) continue;
            const double base = l.reducaoBase > 0 ? l.total() * l.reducaoBase / 100.0 : l.total();
            t.base += base;
            t.icms += l.icms * base / 100.0;
        }
        // The discount falls on each counted line in proportion to its goods
        // and is taxed at that line's own rate.
        if (t.mercadorias != 0)
            for (const LinhaEntrada& l : linhas)
                if (l.icms > 0) parteDesconto += desconto * l.total() / t.mercadorias * l.icms / 100.0;
    }
    t.baseImpressa = t.base - desconto;
    t.icmsImpresso = t.icms - parteDesconto;
    t.totalNota = t.mercadorias + icmSubs.toDouble() - desconto;
    return t;
}

TotaisComprovante CalcularTotaisComprovante(const QList<LinhaEntrada>& linhas, double descontoPer, Currency descontoValor)
{
    double g = 0, i = 0, p = 0;
    for (const LinhaEntrada& l : linhas) {
        g += l.total();
        i += l.total() * l.icms / 100.0;
        p += l.total() * l.ipi / 100.0;
    }
    const double dv = descontoValor.toDouble();
    auto reduzir = [&](double x) {
        x -= x * descontoPer / 100.0;
        if (g != 0) x -= x * dv / g;
        return x;
    };
    TotaisComprovante t;
    t.descontos = g * descontoPer / 100.0 + dv;
    t.ipi = p > 0 ? reduzir(p) : 0;
    t.icms = i > 0 ? reduzir(i) : 0;
    t.totalCompra = g - g * descontoPer / 100.0 - dv;
    return t;
}

}
