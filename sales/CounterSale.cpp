#include "sales/CounterSale.h"

#include "core/LancamentoCaixa.h"
#include "core/Numeracao.h"
#include "core/Rotinas.h"
#include "core/SaldoEstoque.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "platform/format/Formato.h"
#include "sales/Parcelas.h"

#include <QDateTime>
#include <QSqlRecord>
#include <QTime>
#include <cmath>

namespace sales {

namespace {

QVariant dinheiroBalcao(db::Backend b, Currency c)
{
    return db::sql::toDb(b, db::FieldType::Money, QVariant(qlonglong(c.raw())));
}
QVariant diaBalcao(db::Backend b, const QDate& d)
{
    return db::sql::toDb(b, db::FieldType::DateTime, QDateTime(d, QTime(0, 0)));
}
Currency moedaLida(db::Backend b, const QVariant& v)
{
    const QVariant c = db::sql::fromDb(b, db::FieldType::Money, v);
    return c.isValid() ? Currency::fromRaw(c.toLongLong()) : Currency();
}

// Plain number text of a limit or a value ("20", "12.5"), as the field shows it.
QString textoNumeroBalcao(double v) { return formato::FloatToStr(v); }

std::optional<ProdutoBalcao> produtoPor(db::Database& banco, const QString& condicao, const QString& valor)
{
    const db::Backend b = banco.backend();
    db::sql::Statement st = db::sql::exec(
        banco,
        QStringLiteral("SELECT Produto, Descricao, Preco_Tabela, Grosso, Custo FROM Cad_Produtos WHERE ") + condicao,
        {valor});
    if (!st->next()) {
        db::sql::checkFetch(*st);
        return std::nullopt;
    }
    return ProdutoBalcao{st->value(0).toString(), st->value(1).toString(), moedaLida(b, st->value(2)),
                         moedaLida(b, st->value(3)), moedaLida(b, st->value(4))};
}

// The first code in order that begins with the text, case ignored.
QVariantList primeiroPorPrefixo(db::Database& banco, const QString& colunas, const QString& tabela,
                                const QString& chave, const QString& texto)
{
    const db::Backend b = banco.backend();
    db::sql::Statement st = db::sql::exec(
        banco,
        // The column widened: Firebird sizes the pattern by the column, and a
        // whole code plus "%" would not fit it.
        QStringLiteral("%1%2 FROM %3 WHERE UPPER(CAST(%4 AS VARCHAR(60))) LIKE ? ESCAPE '\\' ORDER BY %4%5")
            .arg(db::sql::limitHead(b, 1), colunas, tabela, chave, db::sql::limitTail(b, 1)),
        {db::sql::escapeLike(texto.toUpper()) + QLatin1Char('%')});
    QVariantList r;
    if (st->next())
        for (int i = 0; i < st->record().count(); ++i) r << st->value(i);
    else
        db::sql::checkFetch(*st);
    return r;
}

}

std::optional<VendedorBalcao> ProcurarVendedor(db::Database& banco, const QString& texto)
{
    const QVariantList r = primeiroPorPrefixo(banco, QStringLiteral("Vendedor, Nome, Comissao"),
                                              QStringLiteral("Cad_Vendedor"), QStringLiteral("Vendedor"), texto);
    if (r.isEmpty()) return std::nullopt;
    return VendedorBalcao{r[0].toString(), r[1].toString(), r[2].toDouble()};
}

std::optional<FaturadorBalcao> ProcurarFaturador(db::Database& banco, const QString& texto)
{
    const QVariantList r = primeiroPorPrefixo(banco, QStringLiteral("Faturador, Descricao, Taxa01"),
                                              QStringLiteral("Cad_Faturadores"), QStringLiteral("Faturador"), texto);
    if (r.isEmpty()) return std::nullopt;
    return FaturadorBalcao{r[0].toString(), r[1].toString(), r[2].toDouble()};
}

std::optional<ProdutoBalcao> ProcurarProdutoBalcao(db::Database& banco, const QString& codigo)
{
    // The code as typed (upper case) reads the key; other cases the whole register.
    if (auto p = produtoPor(banco, QStringLiteral("Produto = ?"), codigo.toUpper())) return p;
    return produtoPor(banco, QStringLiteral("UPPER(Produto) = ?"), codigo.toUpper());
}

std::optional<ProdutoBalcao> ProdutoExato(db::Database& banco, const QString& codigo)
{
    return produtoPor(banco, QStringLiteral("Produto = ?"), codigo);
}

double EstoqueConsulta(db::Database& banco, const QString& produto, const QDate& hoje)
{
    estoque::Filtro f;
    f.ate = hoje;
    return estoque::SaldoProduto(banco, produto, f).quantidade;
}

double PercentualDaClasse(db::Database& banco, const QString& classificacao)
{
    static const QStringList classes{QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"),
                                     QStringLiteral("04"), QStringLiteral("05"), QStringLiteral("06")};
    const int i = classes.indexOf(classificacao);
    if (i < 0) return 0;
    const db::Backend b = banco.backend();
    // Column names from the fixed list above.
    db::sql::Statement st = db::sql::exec(banco, QStringLiteral("%1Percentual%2 FROM TabelaPrecos%3")
                                                     .arg(db::sql::limitHead(b, 1))
                                                     .arg(i + 1)
                                                     .arg(db::sql::limitTail(b, 1)));
    return st->next() ? st->value(0).toDouble() : 0.0;
}

double DescontoMaximoECF(db::Database& banco)
{
    const db::Backend b = banco.backend();
    db::sql::Statement st = db::sql::exec(
        banco, QStringLiteral("%1DescontoMaximo FROM ECF%2").arg(db::sql::limitHead(b, 1), db::sql::limitTail(b, 1)));
    return st->next() ? st->value(0).toDouble() : 0.0;
}

QString TomarChaveVenda(db::Database& banco)
{
    QString chave;
    db::inTransaction(banco, [&] {
        const db::Backend b = banco.backend();
        qlonglong contador = 0;
        {
            db::sql::Statement st = db::sql::exec(banco, core::LeituraContador(b, QStringLiteral("Numeracao"),
                                                                              QStringLiteral("Chave")));
            if (st->next()) contador = st->value(0).toString().trimmed().toLongLong();
        }
        qlonglong maior = 0;
        {
            db::sql::Statement st = db::sql::exec(banco, QStringLiteral("SELECT MAX(Chave) FROM Faturamento"));
            if (st->next()) maior = st->value(0).toString().trimmed().toLongLong();
        }
        if (maior > contador)
            db::sql::exec(banco, QStringLiteral("UPDATE Numeracao SET Chave = ?"), {ZerosEsquerdaCurto(maior, 5)});
        chave = core::ProximoNumero(banco, QStringLiteral("Numeracao"), QStringLiteral("Chave"));
    });
    return chave;
}

double FracaoDesconto(Currency total, double percentual, Currency desconto)
{
    if (total.isZero()) return 0;
    const double p = std::nearbyint(percentual * 100);   // hundredths of a percent
    const double d = double(desconto.cents());
    const double g = (d / 100 + total.toDouble()) / (100 - p / 100) * 100;
    const double m = g - total.toDouble();
    return m / (total.toDouble() + m);
}

VarianteBalcao VarianteDoTipo(int tipo)
{
    VarianteBalcao v;
    v.tipo = tipo;
    v.semLimiteDesconto = true;
    v.percentualSobreTotal = true;
    v.descontoPorFracao = true;
    v.liquidoPeloTotal = true;
    v.lancarPendenciaNoCaixa = false;
    // Whole cents of the payments, rounded, not below those of the total.
    v.pagamentoSuficiente = [](Currency pago, Currency total) { return pago.cents() >= total.cents(); };
    if (tipo == 7) {
        v.semPercentualCliente = true;
        v.pcadastroTabela = true;
        v.erNoModoImpressao = true;
        v.ccorrenteNoFaturamento = false;
    } else {
        v.emCentavos = true;
        v.vlOriginalLiquido = true;
    }
    return v;
}

CounterSale::CounterSale(db::Database& banco, VarianteBalcao variante) : m_banco(banco), m_variante(std::move(variante))
{
    if (!m_variante.tomarChave) m_variante.tomarChave = TomarChaveVenda;
    if (!m_variante.valorParcela) m_variante.valorParcela = ValorLiquidoParcela;
    if (!m_variante.pagamentoSuficiente)
        m_variante.pagamentoSuficiente = [](Currency pago, Currency total) {
            // Whole cents, truncated: 49.999 does not pay 50.00.
            return pago.raw() / 100 >= total.raw() / 100;
        };
    if (!m_variante.precoCadastro) m_variante.precoCadastro = [](Currency p) { return p; };
}

const QString& CounterSale::GarantirChave()
{
    if (!m_chaveDaVenda) {
        ChaveVenda = m_variante.tomarChave(m_banco);
        m_chaveDaVenda = true;
    }
    return ChaveVenda;
}

const QString& CounterSale::NovaChave()
{
    ChaveVenda = m_variante.tomarChave(m_banco);
    m_chaveDaVenda = true;
    return ChaveVenda;
}

double CounterSale::PercentualCliente() const
{
    if (Cliente.codigo.isEmpty() || m_variante.semPercentualCliente) return 0;
    return PercentualDaClasse(m_banco, Cliente.classificacao);
}

Currency CounterSale::PrecoUnitario(const ProdutoBalcao& p, bool desconto) const
{
    const Currency base = desconto ? p.grosso : p.precoTabela;
    return base + base * (PercentualCliente() / 100.0);
}

std::optional<LinhaBalcao> CounterSale::LancarLinha(const QString& codigo, double quantidade, bool desconto,
                                                    bool devolucao, QString* mensagem)
{
    if (Vendedor.codigo.isEmpty()) {
        if (mensagem) *mensagem = msgbalcao::VendedorIndefinido;
        return std::nullopt;
    }
    if (codigo.trimmed().isEmpty()) return std::nullopt;
    const std::optional<ProdutoBalcao> p = ProcurarProdutoBalcao(m_banco, codigo);
    if (!p) {
        if (mensagem) *mensagem = msgbalcao::ProdutoNaoCadastrado;
        return std::nullopt;
    }
    LinhaBalcao l;
    l.produto = codigo.toUpper();
    l.quantidade = quantidade;
    l.preco = PrecoUnitario(*p, desconto);
    l.valor = (l.preco * quantidade).rounded(2);
    l.devolucao = devolucao;
    l.descricao = devolucao ? QStringLiteral("DEV - ") + p->descricao : p->descricao;

    GarantirChave();
    const db::Backend b = m_banco.backend();
    QStringList colunas{QStringLiteral("Chave1"), QStringLiteral("Documento"), QStringLiteral("Produto"),
                        QStringLiteral("Quantidade"), QStringLiteral("Preco"), QStringLiteral("PCadastro"),
                        QStringLiteral("Custo"), QStringLiteral("Vendedor"), QStringLiteral("ComissVendedor"),
                        QStringLiteral("Tipo"), QStringLiteral("Faturado"), QStringLiteral("Data"),
                        QStringLiteral("Hora"), QStringLiteral("Historico"), QStringLiteral("Desconto"),
                        QStringLiteral("Responsavel")};
    QVariantList v{ChaveVenda, ChaveVenda, l.produto, devolucao ? quantidade : -quantidade,
                   dinheiroBalcao(b, l.preco),
                   dinheiroBalcao(b, m_variante.pcadastroTabela ? p->precoTabela : m_variante.precoCadastro(l.preco)),
                   dinheiroBalcao(b, p->custo), Vendedor.codigo, Vendedor.comissao,
                   estoque::tipo::Saida, estoque::faturado::EmDigitacao, diaBalcao(b, Hoje),
                   double(QTime::currentTime().hour()),
                   Cliente.codigo.isEmpty() ? msgbalcao::ClienteDesconhecido : Cliente.nome, 0.0, Responsavel};
    if (!Cliente.codigo.isEmpty()) {
        colunas << QStringLiteral("Cliente");
        v << Cliente.codigo;
    }
    QString marcas = QStringLiteral("?");
    for (int i = 1; i < v.size(); ++i) marcas += QStringLiteral(", ?");
    db::sql::exec(m_banco, QStringLiteral("INSERT INTO Estoque (%1) VALUES (%2)").arg(colunas.join(QStringLiteral(", ")), marcas),
                  v);

    if (devolucao) TotalCupom -= l.valor;
    else TotalCupom += l.valor;
    CupomAberto = true;
    return l;
}

Currency CounterSale::TotalComPercentual(double p)
{
    const db::Backend b = m_banco.backend();
    db::sql::Statement st = db::sql::exec(
        m_banco,
        QStringLiteral("SELECT e.PCadastro, e.Quantidade, g.Promocao FROM Estoque e "
                       "LEFT JOIN Cad_Produtos p ON p.Produto = e.Produto "
                       "LEFT JOIN Cad_Grupos g ON g.Grupo = p.Grupo "
                       "WHERE e.Chave1 = ? AND e.Faturado = ? AND e.Tipo = ?"),
        {ChaveVenda, estoque::faturado::EmDigitacao, estoque::tipo::Saida});
    Currency total;
    while (st->next()) {
        const Currency preco = moedaLida(b, st->value(0));
        const double q = st->value(1).toDouble();
        const bool promocao = st->value(2).toString() == u"Sim";
        const Currency unitario = promocao ? preco : preco - preco * (p / 100.0);
        total += unitario * (-q);
    }
    db::sql::checkFetch(*st);
    return total;
}

void CounterSale::EntrarDescontoPercentual(double p)
{
    m_percentualAnterior = p;
    ValorAnterior = p >= 100 ? Currency() : Currency::fromDouble(TotalCupom.toDouble() / (100 - p) * 100) - TotalCupom;
}

ResultadoCampo CounterSale::SairDescontoPercentual(double p, Currency outroDesconto)
{
    ResultadoCampo r;
    if (m_variante.percentualSobreTotal) {
        if (!outroDesconto.isZero() && p != 0) {
            r.mensagem = msgbalcao::UmTipoDeDesconto;
            r.texto = QStringLiteral("0");
            p = 0;
        }
        // The gross total back, then the percentage off it.
        const Currency anterior = m_variante.emCentavos ? ValorAnterior.rounded(2) : ValorAnterior;
        const Currency bruto = TotalCupom + anterior;
        const Currency desconto = m_variante.emCentavos ? (bruto * (p / 100.0)).rounded(2) : bruto * (p / 100.0);
        TotalCupom = bruto - desconto;
        m_percentualAnterior = p;
        return r;
    }
    const double maximo = DescontoMaximoECF(m_banco);
    if (p > maximo) {
        // The field takes back the percentage it held, not its money value.
        r.mensagem = msgbalcao::DescontoMaximo + textoNumeroBalcao(maximo);
        r.texto = textoNumeroBalcao(m_percentualAnterior);
        r.voltar = true;
        return r;
    }
    if (!outroDesconto.isZero() && p != 0) {
        r.mensagem = msgbalcao::UmTipoDeDesconto;
        r.texto = QStringLiteral("0");
        p = 0;
    }
    TotalCupom = TotalComPercentual(p);
    return r;
}

void CounterSale::EntrarDescontoValor(Currency v) { ValorAnterior = v; }

ResultadoCampo CounterSale::SairDescontoValor(Currency v, double outroPercentual)
{
    ResultadoCampo r;
    if (m_variante.semLimiteDesconto) {
        if (outroPercentual != 0 && !v.isZero()) {
            r.mensagem = msgbalcao::UmTipoDeDesconto;
            r.texto = QStringLiteral("0");
            v = Currency();
        }
        if (m_variante.emCentavos) TotalCupom = TotalCupom - v.rounded(2) + ValorAnterior.rounded(2);
        else TotalCupom = TotalCupom - v + ValorAnterior;
        ValorAnterior = v;
        return r;
    }
    const double maximo = DescontoMaximoECF(m_banco);
    const Currency limite =
        Currency::fromRaw(divRoundHalfEven(__int128(Currency::fromDouble(maximo).raw()) * TotalCupom.raw(),
                                           __int128(Currency::Scale) * Currency::Scale) * Currency::Scale / 100);
    if (v > limite) {
        r.mensagem = msgbalcao::DescontoMaximo + textoNumeroBalcao(limite.toDouble());
        r.texto = textoNumeroBalcao(ValorAnterior.toDouble());
        r.voltar = true;
        return r;
    }
    if (outroPercentual != 0 && !v.isZero()) {
        r.mensagem = msgbalcao::UmTipoDeDesconto;
        r.texto = QStringLiteral("0");
        v = Currency();
    }
    TotalCupom = TotalCupom - v + ValorAnterior;
    ValorAnterior = v;
    return r;
}

void CounterSale::SairPagamento(Currency v)
{
    TotalPago = TotalPago + v - ValorAnterior;
    ValorAnterior = v;
}

void CounterSale::IniciarPagamento(bool imprimir)
{
    TotalCartoes = Currency();
    TotalTaxas = Currency();
    ModoImpressao = imprimir;
}

QList<qint64> CounterSale::LancarRecebimento(const Recebimento& r, QString* mensagem)
{
    if (r.parcelas < 1) {
        if (mensagem) *mensagem = msgbalcao::MenosDeUmaParcela;
        return {};
    }
    QList<qint64> ids;
    const Currency taxa = r.valor * (r.faturador.taxa / 100.0);
    if (!r.faturador.codigo.isEmpty()) {
        GarantirChave();
        const db::Backend b = m_banco.backend();
        db::inTransaction(m_banco, [&] {
            db::sql::exec(m_banco,
                          QStringLiteral("INSERT INTO Faturamento (Chave, Data, Faturador, Cartao, DifCartao, "
                                         "Responsavel, Vendedor, Pedido) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                          {ChaveVenda, diaBalcao(b, Hoje), r.faturador.codigo, dinheiroBalcao(b, r.valor),
                           dinheiroBalcao(b, taxa), Responsavel, Vendedor.codigo, Pedido.left(5)});
            ParametrosParcelasBalcao p;
            p.chave = ChaveVenda;
            p.formaRecebimento = r.faturador.codigo;
            p.historico = r.faturador.descricao.left(50);
            p.emissao = Hoje;
            p.primeiroVencimento = r.primeiroVencimento.isValid() ? r.primeiroVencimento : Hoje;
            p.quantidade = r.parcelas;
            p.valor = r.valor;
            p.taxa = r.faturador.taxa;
            p.cliente = Cliente.codigo;
            p.responsavel = Responsavel;
            p.hoje = Hoje;
            p.liquido = m_variante.valorParcela;
            p.liquidoPeloTotal = m_variante.liquidoPeloTotal;
            p.vlOriginalLiquido = m_variante.vlOriginalLiquido;
            ids = GravarParcelasBalcao(m_banco, p);
        });
    }
    TotalPago += r.valor;
    TotalCartoes += r.valor;
    TotalTaxas += taxa;
    return ids;
}

bool CounterSale::PodeEncerrar() const { return m_variante.pagamentoSuficiente(TotalPago, TotalCupom); }

CounterSale::ResultadoEncerramento CounterSale::Encerrar(const Encerramento& e)
{
    ResultadoEncerramento r;
    r.chave = ChaveVenda;
    r.tipo = e.tipo;
    r.imprimir = ModoImpressao;
    r.fracao = FracaoDesconto(TotalCupom, e.percentual, e.desconto);
    r.troco = TotalPago - TotalCupom;
    const db::Backend b = m_banco.backend();

    db::inTransaction(m_banco, [&] {
        if (e.tipo == u"2" && m_variante.lancarPendenciaNoCaixa) {
            for (const bool debito : {true, false}) {
                core::LancamentoCaixa l;
                l.data = Hoje;
                l.documento = QStringLiteral("PDV");
                l.historico = ChaveVenda + QStringLiteral(" - ") + Cliente.nome;
                l.valor = debito ? -TotalCupom : TotalCupom;
                l.operacao = QStringLiteral("01");
                l.ccorrente = debito ? Cliente.codigo : core::CCorrenteAutomatica;
                l.despesaEscolhida = core::DespesaAutomatica;
                l.chave2 = ChaveVenda;
                core::LancarCaixa(m_banco, l);
            }
        }

        // The lines: a percentage leaves the promotion groups at full price;
        // a money discount spreads its fraction over every line.
        QVariantList valores{e.tipo, ChaveVenda, estoque::tipo::Saida};
        const QString emDigitacao = estoque::CondicaoEm(QStringLiteral("Faturado"), m_variante.faturadosEncerrados, valores);
        const double p = std::nearbyint(e.percentual * 100) / 100;
        const bool marcarER = m_variante.erNoModoImpressao && ModoImpressao;
        if (p == 0 && r.fracao == 0 && !marcarER) {
            db::sql::exec(m_banco,
                          QStringLiteral("UPDATE Estoque SET Faturado = ? WHERE Chave1 = ? AND Tipo = ? AND ") + emDigitacao,
                          valores);
        } else {
            QVariantList sel = valores.mid(1);
            struct LinhaPreco { qint64 id; Currency preco; bool promocao; };
            QList<LinhaPreco> linhas;
            {
                db::sql::Statement st = db::sql::exec(
                    m_banco,
                    QStringLiteral("SELECT e.Chave2, e.Preco, g.Promocao FROM Estoque e "
                                   "LEFT JOIN Cad_Produtos p ON p.Produto = e.Produto "
                                   "LEFT JOIN Cad_Grupos g ON g.Grupo = p.Grupo "
                                   "WHERE e.Chave1 = ? AND e.Tipo = ? AND e.") + emDigitacao,
                    sel);
                while (st->next())
                    linhas.append({st->value(0).toLongLong(), moedaLida(b, st->value(1)), st->value(2).toString() == u"Sim"});
                db::sql::checkFetch(*st);
            }
            for (const LinhaPreco& l : linhas) {
                Currency preco = l.preco;
                if (m_variante.descontoPorFracao) {
                    preco = l.preco - l.preco * r.fracao;
                } else if (p != 0) {
                    if (!l.promocao) preco = l.preco - l.preco * (p / 100.0);
                } else {
                    preco = l.preco - l.preco * r.fracao;
                }
                if (marcarER)
                    db::sql::exec(m_banco,
                                  QStringLiteral("UPDATE Estoque SET Faturado = ?, Preco = ?, ER = 'T' WHERE Chave2 = ?"),
                                  {e.tipo, dinheiroBalcao(b, preco), l.id});
                else
                    db::sql::exec(m_banco, QStringLiteral("UPDATE Estoque SET Faturado = ?, Preco = ? WHERE Chave2 = ?"),
                                  {e.tipo, dinheiroBalcao(b, preco), l.id});
            }
        }

        db::sql::exec(m_banco,
                      QStringLiteral("INSERT INTO Faturamento (Chave, Data, Dinheiro, Cheque, CCorrente, Responsavel, "
                                     "Vendedor, Pedido) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                      {ChaveVenda, diaBalcao(b, Hoje), dinheiroBalcao(b, e.dinheiro - r.troco),
                       dinheiroBalcao(b, e.cheque),
                       m_variante.ccorrenteNoFaturamento ? dinheiroBalcao(b, e.pendente) : QVariant(),
                       Responsavel, Vendedor.codigo, Pedido.left(5)});
        if (AntesDeConfirmarEncerramento) AntesDeConfirmarEncerramento();
    });

    CupomAberto = false;
    TotalPago = Currency();
    TotalCupom = Currency();
    ValorAnterior = Currency();
    m_percentualAnterior = 0;
    m_chaveDaVenda = false;
    Cliente = {};
    return r;
}

std::optional<CounterSale::ResultadoEncerramento> CounterSale::Pendencia(bool imprimir, QString* mensagem)
{
    if (Cliente.codigo.isEmpty()) {
        if (mensagem) *mensagem = msgbalcao::SemCliente;
        return std::nullopt;
    }
    const Currency pagoAntes = TotalPago;
    const bool modoAntes = ModoImpressao;
    TotalPago = TotalCupom;
    ModoImpressao = imprimir;
    Encerramento e;
    e.tipo = QStringLiteral("2");
    e.pendente = TotalCupom;
    try {
        return Encerrar(e);
    } catch (...) {
        TotalPago = pagoAntes;
        ModoImpressao = modoAntes;
        throw;
    }
}

}
