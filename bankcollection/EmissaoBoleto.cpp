/*
 * Turns a title into a printed bank slip for three callers: receivables, freight and contracts. A
 * VarianteBoleto holds their differences as switches, which the functions here read to choose the
 * builder, the charges and the texts. The number is taken first, in a short transaction in which
 * the account's counter is read, used and advanced; ValorDoBoleto settles amount and due date, and
 * PreencherBoleto then writes everything onto the report that SaidaCobranca prints, previews or
 * exports. If printing fails afterwards, DevolverNumero can give the counter back.
 */
#include "bankcollection/EmissaoBoleto.h"

#include "bankcollection/Arredondamentos.h"
#include "bankcollection/BoletoPreImpresso.h"
#include "bankcollection/FormularioTexto.h"
#include "bankcollection/URel_Boleto.h"
#include "core/Perfil.h"
#include "core/Rotinas.h"
#include "platform/base/Exact.h"
#include "platform/db/Expect.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "platform/report/Report.h"
#include "receivables/TabelasReceber.h"

#include <QDir>
#include <QRegularExpression>
#include <cmath>

namespace emissaoboleto {

// Sets the name and leaves every switch at its default, so changing a default in VarianteBoleto
// changes the receivables slip. The static object is built once and its reference stays valid.
const VarianteBoleto& VarianteReceber()
{
    static const VarianteBoleto v{QStringLiteral("Receber")};
    return v;
}

// The switches act far from here: oitoBancos selects MontarBoletoFrete and TextosFrete,
// atualizaVencido makes ValorDoBoleto return its input unchanged, pagadorPorPessoa selects the
// plain payer line, and jurosArredondados changes how Instrucoes computes the daily interest.
const VarianteBoleto& VarianteFrete()
{
    static const VarianteBoleto v = [] {
        VarianteBoleto f;
        f.nome = QStringLiteral("Frete");
        f.oitoBancos = true;
        f.guarda = GuardaNossoNumero::ChequeAntes;
        f.contador = PoliticaContador::TodoTitulo;
        f.atualizaVencido = false;
        f.pagadorPorPessoa = false;
        f.instrucaoMulta = false;
        f.jurosArredondados = true;
        f.saida = SaidaLeiaute::VisualizarSobPerfil244;
        return f;
    }();
    return v;
}

// `contrato` is tested before oitoBancos in both Montar and PreencherBoleto, so it decides the
// builder and the texts by itself.
const VarianteBoleto& VarianteContrato()
{
    static const VarianteBoleto v = [] {
        VarianteBoleto c;
        c.nome = QStringLiteral("Contrato");
        c.contador = PoliticaContador::TodoTitulo;
        c.contrato = true;
        return c;
    }();
    return v;
}

// Only the freight builder receives documentoVenda; the other two ignore what is passed.
DadosBoleto Montar(const VarianteBoleto& v, const ContaCobranca& conta, const TituloBoleto& titulo,
                   const QString& documentoVenda, Currency valor, const QDate& vencimento)
{
    if (v.contrato) return MontarBoletoContrato(conta, titulo, valor, vencimento);
    return v.oitoBancos ? MontarBoletoFrete(conta, titulo, documentoVenda, valor, vencimento)
                        : MontarBoleto(conta, titulo, valor, vencimento);
}

// Runs `gerar` in one transaction and reports every db::Error as text in Erro, so callers check a
// single field. A refusal from `gerar` also has to undo what it wrote, and therefore leaves the
// block by exception.
DadosBoleto NumeroEmTransacaoCurta(db::Database& banco, const std::function<DadosBoleto()>& gerar)
{
    // A private type, so the empty handler below catches this refusal and nothing else. `d` lives
    // outside the block and still carries the refusal's text.
    struct RecusaDoBoleto {};
    DadosBoleto d;
    try {
        db::inTransaction(banco, [&] {
            d = gerar();
            if (d.Erro.isEmpty()) return;
            // The engine's words for a row another transaction changed.
            if (d.Erro.contains(u"deadlock", Qt::CaseInsensitive) || d.Erro.contains(u"conflict", Qt::CaseInsensitive)) {
                // A lock conflict that arrived as plain text becomes a db::Error again with
                // `conflict` set, so it is told apart from a refusal by the builder.
                db::Error e(d.Erro);
                e.conflict = true;
                throw e;
            }
            throw RecusaDoBoleto{};
        });
    } catch (const RecusaDoBoleto&) {
    } catch (const db::Error& e) {
        // Starts from an empty result, so no number or bar code built before the failure reaches
        // the caller.
        d = DadosBoleto();
        d.Erro = e.mensagem();   // the clerk's text; the driver's words are for the log
    }
    return d;
}

// Reads the counter, lets `passo` build the slip with it, then advances the counter on condition
// that it still holds that value. If NN was read as 120 and another station has moved it to 121,
// the advance fails, and the next round reads again and rebuilds. `passo` can thus run up to five
// times in one transaction, and must replace what its earlier round stored.
DadosBoleto ComContadorConta(db::Database& banco, const QString& operacao,
                             const std::function<DadosBoleto(qint64 nn)>& passo, const std::function<void()>& conferir)
{
    return NumeroEmTransacaoCurta(banco, [&]() -> DadosBoleto {
        // Runs once, inside the transaction and before the counter is read. It refuses by
        // throwing, which ends the whole attempt.
        if (conferir) conferir();
        for (int tentativa = 0; tentativa < 5; ++tentativa) {
            qint64 nn = 0;
            {
                db::sql::Statement q = db::sql::exec(
                    banco, QStringLiteral("SELECT NN FROM Operacoes WHERE Operacao = ?"), {operacao});
                if (!q->next()) throw db::Error(QStringLiteral("Conta de cobrança %1 não encontrada.").arg(operacao));
                // The value comes as a double and is rounded, not cut, so 120.9999999 becomes 121.
                // The enclosing block releases the query before `passo` uses the same database.
                nn = qint64(std::llround(q->value(0).toDouble()));
            }
            DadosBoleto d = passo(nn);
            if (!d.Erro.isEmpty()) return d;
            QString falha;
            if (AvancarContadorNN(banco.connection(), operacao, nn, &falha)) {
                // Remembers which value was consumed; DevolverNumero needs it to undo this step.
                d.ContadorTomado = nn;
                return d;
            }
            // A text here is a real database failure and ends the attempt. No text means that the
            // counter had merely moved, so the loop tries again.
            if (!falha.isEmpty()) {
                d.Erro = falha;
                return d;
            }
        }
        DadosBoleto d;
        d.Erro = QStringLiteral("O nosso número da conta %1 está sendo usado por outra estação; tente novamente.")
                     .arg(operacao);
        return d;
    });
}

// Gives a number back after a failed print. Nothing is done when no counter was taken (a negative
// ContadorTomado), or when the new number is already stored on the title, since the same number
// could then go to a second title. False also covers a failed database call.
bool DevolverNumero(db::Database& banco, const QString& operacao, const DadosBoleto& d, bool guardadoNoTitulo)
{
    if (d.ContadorTomado < 0 || (guardadoNoTitulo && d.NumeroNovo)) return false;
    bool devolvido = false;
    try {
        db::inTransaction(banco, [&] { devolvido = DevolverContadorNN(banco.connection(), operacao, d.ContadorTomado); });
    } catch (const db::Error&) {
        // The print has already failed and said so; the number stays a gap.
        devolvido = false;
    }
    return devolvido;
}

namespace {

// The receivables' tables, declared where a run opened the database without them.
const db::TableDef* tabelaDeclarada(const QString& tabela)
{
    // The second lookup is needed because DeclararTabelas may just have added the table. The
    // result is still null for a name it does not declare, and callers must test for that.
    if (!db::Schema::find(tabela)) receivables::DeclararTabelas();
    return db::Schema::find(tabela);
}

}

// Makes sure that the title still holds the values the caller read earlier. It throws db::Stale
// when the row is gone or a value differs, and a plain db::Error when a table or column is not
// declared. It belongs in the transaction that will write the title, because the lock protects
// nothing after that ends.
void ExigirMarcasComoLidas(db::Database& banco, const QString& tabela, qint64 chave2,
                           const QList<std::pair<QString, QString>>& lidas)
{
    const db::TableDef* def = tabelaDeclarada(tabela);
    if (!def) throw db::Error(QStringLiteral("Tabela não declarada: %1.").arg(tabela));
    // The lock comes before the SELECT; the other way round, another station could change the row
    // between the comparison and the caller's write.
    db::Expect(banco, tabela).equals(QStringLiteral("Chave2"), chave2).lock();
    QStringList colunas;
    for (const auto& [coluna, lido] : lidas) {
        const db::ColumnDef* c = def->column(coluna);
        if (!c) throw db::Error(QStringLiteral("Coluna não declarada: %1.%2.").arg(tabela, coluna));
        // Column names go into the SQL as text, so the schema's own spelling is used instead of
        // the caller's string. They are added in the order of `lidas`, which the comparison by
        // index relies on.
        colunas << c->name;
    }
    db::sql::Statement q = db::sql::exec(
        banco, QStringLiteral("SELECT %1 FROM %2 WHERE Chave2 = ?").arg(colunas.join(QStringLiteral(", ")), tabela), {chave2});
    if (!q->next()) throw db::Stale(QStringLiteral("título %1 excluído").arg(chave2));
    for (int i = 0; i < lidas.size(); ++i)
        if (q->value(i).toString().trimmed() != lidas[i].second.trimmed())
            throw db::Stale(QStringLiteral("%1 do título %2 mudou").arg(lidas[i].first).arg(chave2));
}

// Locks the row and returns the current value of one column. A missing row gives the same empty
// string as an empty column, so the caller cannot tell the two apart here.
QString LerMarcaTravada(db::Database& banco, const QString& tabela, qint64 chave2, const QString& coluna)
{
    const db::TableDef* def = tabelaDeclarada(tabela);
    const db::ColumnDef* c = def ? def->column(coluna) : nullptr;
    if (!c) throw db::Error(QStringLiteral("Coluna não declarada: %1.%2.").arg(tabela, coluna));
    db::Expect(banco, tabela).equals(QStringLiteral("Chave2"), chave2).lock();
    db::sql::Statement q =
        db::sql::exec(banco, QStringLiteral("SELECT %1 FROM %2 WHERE Chave2 = ?").arg(c->name, tabela), {chave2});
    return q->next() ? q->value(0).toString().trimmed() : QString();
}

// Refuses a number that another title of the same account already carries, in either table or in
// the Cheque column of titles with Criador 'V'. The exception stops the caller's transaction
// before a slip goes out. An empty number passes, as there is nothing to compare.
void ExigirNumeroLivre(db::Database& banco, const QString& operacao, const QString& numero, const QString& tabela,
                       qint64 chave2)
{
    const QString n = numero.trimmed();
    if (n.isEmpty()) return;
    struct Lugar {
        QString tabela, condicao;
        int largura;   // a longer value could not be in the column (and the server refuses it as a parameter)
    };
    const Lugar lugares[] = {
        {QStringLiteral("CAReceber"), QStringLiteral("NossoNumero = ?"), 20},
        {QStringLiteral("CAReceber"), QStringLiteral("Cheque = ? AND Criador = 'V'"), 15},
        {QStringLiteral("Contratos"), QStringLiteral("NossoNumero = ?"), 20},
    };
    for (const Lugar& l : lugares) {
        // An 18-character number, for example, is looked up in both NossoNumero columns but
        // skipped for Cheque, which holds 15.
        if (n.size() > l.largura) continue;
        if (!tabelaDeclarada(l.tabela)) throw db::Error(QStringLiteral("Tabela não declarada: %1.").arg(l.tabela));
        db::sql::Statement q = db::sql::exec(
            banco,
            QStringLiteral("SELECT Chave2, Documento FROM %1 WHERE Portador = ? AND %2 AND Chave2 <> ?").arg(l.tabela, l.condicao),
            {operacao, n, l.tabela == tabela ? chave2 : qint64(-1)});
        // The title's own row is left out only in its own table. In the other table the same
        // Chave2 belongs to a different record, so -1 is passed there and no row is excused.
        if (q->next())
            throw db::Error(QStringLiteral("O nosso número %1 da conta %2 já é do título %3 (documento %4): confira o contador "
                                           "de nosso número da conta; nenhum boleto foi emitido.")
                                .arg(n, operacao, q->value(0).toString(), q->value(1).toString().trimmed()));
    }
}

// Returns the amount and due date to print. They stay as given when the variant does not update,
// when the due date is invalid, or when the title is not overdue.
ValorVencimento ValorDoBoleto(const VarianteBoleto& v, Currency valor, const QDate& vencimento, double taxaMensal,
                              double percentualMulta, const QDate& hoje)
{
    ValorVencimento r{valor, vencimento, false};
    if (!v.atualizaVencido || !vencimento.isValid()) return r;
    const qint64 d = vencimento.daysTo(hoje);
    // On a Monday, one day late means due on Sunday and two mean Saturday, so a title that fell
    // due at the weekend is still printed without charges.
    if (d <= 0 || (d <= 2 && hoje.dayOfWeek() == Qt::Monday)) return r;
    // valor + valor × d × taxa / 3000 + valor × multa / 100, exact, rounded
    // once to the cent, halves to even.
    // The factor first: its fractions are small, so the largest amount
    // still multiplies exactly.
    const Exact fator = Exact(1) + Exact::fromDouble(taxaMensal) * d / 3000 + Exact::fromDouble(percentualMulta) / 100;
    // For 1000.00 ten days late, at 3 % a month and a 2 % fine, the factor is 1 + 3 × 10 / 3000 +
    // 2 / 100 = 1.03 and the amount 1030.00.
    r.valor = (Exact(valor) * fator).toCurrency(bankcollection::arredondamento::ValorDoBoletoVencido);
    r.vencimento = hoje;
    r.atualizado = true;
    return r;
}

// The divisor 3000 is 100 for the percentage times 30 days for the month: 1000.00 at 3 % gives
// 1.00 a day.
Currency JurosAoDia(Currency valor, double taxaMensal)
{
    return (Exact(valor) * Exact::fromDouble(taxaMensal) / 3000).toCurrency(bankcollection::arredondamento::JurosAoDiaImpresso);
}

Currency MultaDoBoleto(Currency valor, double percentualMulta)
{
    return valor.percent(Exact::fromDouble(percentualMulta), bankcollection::arredondamento::MultaImpressa);
}

// Keeps both the title's own value and the updated one in Boleto. The slip prints the updated
// value, while the instructions compute fine and interest from the original.
TituloImpresso ImpressoDoTitulo(const TituloReceber& t, const ValorVencimento& vv)
{
    TituloImpresso i;
    i.Documento = t.Documento;
    i.Emissao = t.Emissao;
    i.Valor = t.Valor;
    i.Boleto = vv;
    i.Cliente = t.Cliente;
    i.Nome = t.Nome;
    i.Pessoa = t.Pessoa;
    i.CGC = t.CGC;
    i.Endereco = t.Endereco;
    i.Bairro = t.Bairro;
    i.Cidade = t.Cidade;
    i.UF = t.UF;
    i.CEP = t.CEP;
    i.Taxa = t.Taxa;
    return i;
}

// Leaves out the hyphen where a check digit is empty: "1234-5/67890-1" with both digits,
// "1234/67890" with neither.
QString AgenciaConta(const ContaCobranca& c)
{
    QString t = c.Agencia;
    if (!c.DGAgencia.isEmpty()) t += u'-' + c.DGAgencia;
    t += u'/' + c.CC;
    if (!c.DGCC.isEmpty()) t += u'-' + c.DGCC;
    return t;
}

// Builds the instruction lines in printing order: fine, daily interest, the company's three
// messages, then the bank's notice. A zero rate or percentage drops its line, but the three
// messages are added even when empty.
QStringList Instrucoes(const VarianteBoleto& v, Banco banco, const EmpresaCobranca& e, Currency valor, double taxa,
                       double percentualMulta)
{
    QStringList l;
    if (v.instrucaoMulta && percentualMulta > 0)
        l << QStringLiteral("Após o vencimento cobrar ") + formtexto::Moeda(MultaDoBoleto(valor, percentualMulta)) +
                 QStringLiteral(" de multa");
    if (taxa > 0) {
        // The freight slip uses the pre-printed form's rounding rule, the others JurosAoDia, so
        // the same title can show a different cent in each.
        const Currency dia = v.jurosArredondados ? JurosDiariosPreImpresso(taxa, valor) : JurosAoDia(valor, taxa);
        // The contract copy writes the amount as a number, without the currency sign.
        const QString texto = v.contrato ? formato::FormatFloat(QStringLiteral("#,##0.00"), dia.toDouble())
                                         : formtexto::Moeda(dia);
        l << QStringLiteral("Apos o vencimento cobrar ") + texto + QStringLiteral(" ao dia");
    }
    l << e.MensDuplicata1 << e.MensDuplicata2 << e.MensDuplicata3;
    if ((v.oitoBancos || v.contrato) && banco == Banco::Itau)
        l << QStringLiteral("(Todas as informações deste bloqueto são de exclusiva responsabilidade do cedente)");
    return l;
}

namespace {

QString BeneficiarioBoleto(const EmpresaCobranca& e) { return e.RazaoSocial + QStringLiteral(" - ") + e.CGC; }

void DefinirRotulo(TFRel_Boleto& r, const char* nome, const QString& texto)
{
    r.Rotulo(QString::fromLatin1(nome)).caption = texto;
}

// Labels that the layout lacks are skipped here, so one list of names can serve layouts that
// differ.
void Visivel(TFRel_Boleto& r, std::initializer_list<const char*> nomes, bool visivel)
{
    for (const char* n : nomes) {
        const QString nome = QString::fromLatin1(n);
        if (r.TemRotulo(nome)) r.Rotulo(nome).visible = visivel;
    }
}

void EsconderCip(TFRel_Boleto& r)
{
    Visivel(r, {"QRLTituloCIP", "QRLCIP", "QRLTituloCIP2", "QRLCIP2"}, false);
    for (const char* n : {"QRSCIP", "QRSCIP2"}) {
        // The dividers of the CIP box are not hidden but take the height of QRSEspecie, so they
        // match their neighbour once the labels are gone.
        report::Shape& s = r.Divisor(QString::fromLatin1(n));
        s.rect.setHeight(r.Divisor(QStringLiteral("QRSEspecie")).rect.height());
    }
}

// Shows the company itself as guarantor on both parts of the slip. The labels are switched on as
// well as filled, so the result does not depend on their state in the layout.
void SacadorEmpresa(TFRel_Boleto& r, const EmpresaCobranca& e)
{
    const QString nome = BeneficiarioBoleto(e);
    const QStringList endereco{e.Endereco + QStringLiteral(" - ") + e.Bairro,
                               e.Cidade + QStringLiteral(" - ") + e.UF + QStringLiteral(" - ") + e.CEP};
    for (const char* n : {"QRLNomeAvalista1", "QRLNomeAvalista2"}) {
        r.Rotulo(QString::fromLatin1(n)).caption = nome;
        r.Rotulo(QString::fromLatin1(n)).visible = true;
    }
    for (const char* n : {"QRMEnderecoAvalista1", "QRMEnderecoAvalista2"}) {
        r.DefinirLinhas(QString::fromLatin1(n), endereco);
        r.Rotulo(QString::fromLatin1(n)).visible = true;
    }
}

// Without a second text the B line is cleared, so no wording from the layout remains there.
void LocalPagamento(TFRel_Boleto& r, const QString& a, const QString& b = {})
{
    DefinirRotulo(r, "QRLMensagem01A", a);
    DefinirRotulo(r, "QRLMensagem01B", b);
}

void TamanhoNomeBanco(TFRel_Boleto& r, int pontos)
{
    for (int s = 1; s <= 3; ++s) {
        QFont& f = r.Rotulo(QStringLiteral("QRLNomeBanco%1").arg(s)).font;
        f.setPointSizeF(pontos);
    }
}

// The receivables window's texts of the twelve banks.
void TextosReceber(TFRel_Boleto& r, Banco b, const ContaCobranca& c, const EmpresaCobranca& e)
{
    // Both start with the common form and are overridden by the banks that differ; they reach the
    // report once, after the switch. A bank without a case therefore still gets its wallet and
    // account code.
    QString carteira = c.Carteira, codigo = AgenciaConta(c);
    const QString qualquer = QStringLiteral("PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO");
    switch (b) {
    case Banco::Bradesco:
        LocalPagamento(r, QStringLiteral("PAGÁVEL PREFERENCIALMENTE NA REDE BRADESCO OU BRADESCO EXPRESSO"));
        codigo = c.Agencia + u'-' + c.DGAgencia + u'/' + c.CC + u'-' + c.DGCC;
        DefinirRotulo(r, "QRLEspecie1", QStringLiteral("R$"));
        Visivel(r, {"QRLCIP", "QRLCIP2"}, false);
        if (perfil::Ativo(7)) SacadorEmpresa(r, e);
        break;
    case Banco::Itau:
        LocalPagamento(r, QStringLiteral("Pagável em qualquer banco ou correspondente não bancário mesmo após o vencimento"));
        DefinirRotulo(r, "QRLTituloCedente1", QStringLiteral("Beneficiário"));
        DefinirRotulo(r, "QRLTituloSacado1", QStringLiteral("Pagador"));
        Visivel(r, {"QRLMensagemItau1", "QRLMensagemItau2"}, true);
        break;
    case Banco::Nordeste:
        LocalPagamento(r, qualquer);
        codigo = c.Agencia + QStringLiteral(" / ") + c.CC + (c.DGCC.isEmpty() ? QString() : u'-' + c.DGCC);
        SacadorEmpresa(r, e);
        break;
    case Banco::Unibanco:
        LocalPagamento(r, qualquer);
        DefinirRotulo(r, "QRLUsoBanco01", QStringLiteral("CVT-5539-5"));
        DefinirRotulo(r, "QRLUsoBanco02", QStringLiteral("CVT-5539-5"));
        break;
    case Banco::Real:
    case Banco::Rural:
        LocalPagamento(r, b == Banco::Real ? qualquer
                                           : QStringLiteral("PAGAR PREFERENCIALMENTE EM AGÊNCIA DO BANCO RURAL S. A."));
        break;
    case Banco::BancoDoBrasil:
        LocalPagamento(r, QStringLiteral("Pagável em qualquer banco até o vencimento"),
                       QStringLiteral("Após o vencimento, atualize o boleto no portal do banco na internet"));
        EsconderCip(r);
        break;
    case Banco::HSBC:
        LocalPagamento(r, QStringLiteral("PAGAR PREFERENCIALMENTE EM AGÊNCIA DO HSBC"));
        carteira = QStringLiteral("CSB");
        // HSBC's code runs branch, account and digit together without the separators that
        // AgenciaConta puts in.
        codigo = c.Agencia + c.CC + c.DGCC;
        for (const char* n : {"QRLEspecieDoc", "QRLEspecieDoc2", "QRLEspecieDoc3"}) DefinirRotulo(r, n, QStringLiteral("PD"));
        break;
    case Banco::Caixa:
        LocalPagamento(r, QStringLiteral("EM TODA A REDE BANCÁRIA E SEUS CORRESPONDENTES ATÉ O VALOR LIMITE"));
        carteira = c.Carteira == u"01" ? QStringLiteral("RG") : c.Carteira2;
        // A short agreement code carries its own check digit: "123456" prints as "12345-6". From
        // 11 characters on, the digit is computed over branch and agreement instead. The std::min
        // keeps chopped() within range when the code is empty.
        codigo = c.Convenio.size() < 11
            ? c.Agencia + u'/' + c.Convenio.chopped(std::min<qsizetype>(1, c.Convenio.size())) + u'-' + c.Convenio.right(1)
            : c.Agencia + c.Convenio + Modulo11(c.Agencia + c.Convenio);
        EsconderCip(r);
        DefinirRotulo(r, "QRLTituloEspecie1", QStringLiteral("Moeda"));
        DefinirRotulo(r, "QRLTituloEspecie2", QStringLiteral("Moeda"));
        DefinirRotulo(r, "QRLEspecie1", QStringLiteral("R$"));
        DefinirRotulo(r, "QRLAceite1", QStringLiteral("S"));
        for (const char* n : {"QRLEspecieDoc", "QRLEspecieDoc2", "QRLEspecieDoc3"}) DefinirRotulo(r, n, QStringLiteral("DMI"));
        break;
    case Banco::Sicoob:
        LocalPagamento(r, QStringLiteral("ATÉ O VENCIMENTO, PREFERENCIALMENTE NO BANESE"),
                       QStringLiteral("ATÉ O VENCIMENTO, PREFERENCIALMENTE NO BANESE"));
        Visivel(r, {"QRLMensagemItau1", "QRLMensagemItau2"}, true);
        break;
    case Banco::Santander: {
        LocalPagamento(r, QStringLiteral("PAGÁVEL PREFERENCIALMENTE NO GRUPO SANTANDER GC"));
        codigo = c.Agencia + u'/' + c.Convenio;
        const QString uso = c.Carteira == u"102" ? QStringLiteral("102 - cobrança simples sem registro")
                                                 : QStringLiteral("101 - COBRANCA SIMPLES RCR");
        for (const char* n : {"QRLUsoBanco1", "QRLUsoBanco2"}) DefinirRotulo(r, n, QStringLiteral("Carteira"));
        for (const char* n : {"QRLUsoBanco01", "QRLUsoBanco02"}) {
            report::Text& t = r.Rotulo(QString::fromLatin1(n));
            t.caption = uso;
            t.font.setPointSizeF(6);
            // Report measures are in millimetres: 143 pixels at 96 per inch come to about 37.8 mm.
            // Width and the 6-point type go together, to hold the long wallet text.
            t.rect.setWidth(143 * 25.4 / 96);
        }
        // The wallet is already written in the bank-use field, so its own boxes disappear. The
        // assignment after the switch still fills QRLCarteira1, but the label stays hidden.
        Visivel(r, {"QRLTituloCarteira01", "QRLTituloCarteira02", "QRLCarteira1", "QRLCarteira2"}, false);
        r.Divisor(QStringLiteral("QRSCarteira01")).visible = false;
        r.Divisor(QStringLiteral("QRSCarteira02")).visible = false;
        EsconderCip(r);
        SacadorEmpresa(r, e);
        break;
    }
    case Banco::Sicredi:
        LocalPagamento(r, QStringLiteral("ATÉ O VENCIMENTO, PREFERENCIALMENTE NO SICREDI"),
                       QStringLiteral("ATÉ O VENCIMENTO, PREFERENCIALMENTE NO SICREDI"));
        codigo = c.Agencia + QStringLiteral(".07.") + c.CC;
        Visivel(r, {"QRLMensagemItau1", "QRLMensagemItau2"}, true);
        break;
    default:
        break;
    }
    DefinirRotulo(r, "QRLCarteira1", carteira);
    DefinirRotulo(r, "qrlCodCedente", codigo);
}

// The freight copy's texts of its eight banks.
void TextosFrete(TFRel_Boleto& r, Banco b, const ContaCobranca& c)
{
    // Works like TextosReceber, with defaults first and one assignment after the switch, but has
    // no company parameter and so never prints a guarantor.
    QString carteira = c.Carteira, codigo = AgenciaConta(c);
    const QString qualquer = QStringLiteral("PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO");
    switch (b) {
    case Banco::Bradesco:
        TamanhoNomeBanco(r, 14);
        LocalPagamento(r, QStringLiteral("ATÉ O VENCIMENTO PAGUE PREFERENCIALMENTE EM QUALQUER AGÊNCIA BRADESCO"),
                       QStringLiteral("APÓS O VENCIMENTO PAGUE SOMENTE NO BRADESCO"));
        break;
    case Banco::Itau:
        LocalPagamento(r, QStringLiteral("ATÉ O VENCIMENTO, PREFERENCIALMENTE NO ITAÚ"),
                       QStringLiteral("APÓS O VENCIMENTO, SOMENTE NO ITAÚ"));
        break;
    case Banco::Real:
    case Banco::BancoDoBrasil:
        LocalPagamento(r, qualquer);
        break;
    case Banco::Unibanco:
        LocalPagamento(r, qualquer);
        DefinirRotulo(r, "QRLUsoBanco01", c.Convenio);
        DefinirRotulo(r, "QRLUsoBanco02", c.Convenio);
        break;
    case Banco::Nordeste:
        LocalPagamento(r, qualquer);
        // The wallet box is left blank on purpose of the layout: the empty string still goes
        // through the assignment below and replaces any caption there.
        carteira.clear();
        codigo = c.Agencia + QStringLiteral(" / ") + c.CC + (c.DGCC.isEmpty() ? QString() : u'-' + c.DGCC);
        break;
    case Banco::HSBC:
        TamanhoNomeBanco(r, 14);
        LocalPagamento(r, QStringLiteral("PAGAR PREFERENCIALMENTE EM AGÊNCIA DO HSBC"));
        codigo = c.Agencia + c.CC;
        DefinirRotulo(r, "QRLEspecie1", QStringLiteral("9 - REAL"));
        break;
    case Banco::Caixa:
        for (int s = 1; s <= 3; ++s) {
            // The bank's name is written as text because the three logos are hidden in the same
            // loop; one without the other would leave the heading empty or doubled.
            r.Rotulo(QStringLiteral("QRLNomeBanco%1").arg(s)).caption = QStringLiteral("Caixa");
            r.Logo(QStringLiteral("QRLogoCEF0%1").arg(s)).visible = false;
        }
        TamanhoNomeBanco(r, 16);
        LocalPagamento(r, QStringLiteral("PREFERENCIALMENTE NAS CASAS LOTÉRICAS ATÉ O VALOR LIMITE"));
        codigo = c.Agencia + u'/' + c.CC + c.DGCC;
        break;
    default:
        break;
    }
    if (b == Banco::Nordeste)
        for (int s = 1; s <= 3; ++s) r.Logo(QStringLiteral("QRILogoBNB%1").arg(s)).visible = false;
    DefinirRotulo(r, "QRLCarteira1", carteira);
    DefinirRotulo(r, "qrlCodCedente", codigo);
}

// The contract copy's texts of its nine banks: the freight copy's, with
// Santander as the receivables window prints it, Banco do Brasil without the
// CIP fields and Caixa with its logos and currency boxes.
void TextosContrato(TFRel_Boleto& r, Banco b, const ContaCobranca& c, const EmpresaCobranca& e)
{
    // Cases that return early have set wallet and code themselves or through the function they
    // call. Because freight is the fallback, a change to TextosFrete also changes most contract
    // slips.
    switch (b) {
    case Banco::Santander:
        TextosReceber(r, b, c, e);
        return;
    case Banco::BancoDoBrasil:
        TextosFrete(r, b, c);
        EsconderCip(r);
        return;
    case Banco::Caixa: {
        // Does not go through TextosFrete, which would hide the Caixa logos.
        TamanhoNomeBanco(r, 16);
        LocalPagamento(r, QStringLiteral("PREFERENCIALMENTE NAS CASAS LOTÉRICAS ATÉ O VALOR LIMITE"));
        DefinirRotulo(r, "QRLCarteira1", c.Carteira == u"01" ? QStringLiteral("RG") : c.Carteira2);
        const bool curto = c.Convenio.size() < 11;
        // Short agreement codes print as in the receivables texts. Long ones get separators here,
        // branch, dot, agreement, hyphen and digit, where the receivables slip runs them together.
        DefinirRotulo(r, "qrlCodCedente",
                      curto ? c.Agencia + u'/' + c.Convenio.chopped(std::min<qsizetype>(1, c.Convenio.size())) + u'-' +
                                  c.Convenio.right(1)
                            : c.Agencia + u'.' + c.Convenio + u'-' + Modulo11(c.Agencia + c.Convenio));
        EsconderCip(r);
        DefinirRotulo(r, "QRLTituloEspecie1", QStringLiteral("Espécie Moeda"));
        DefinirRotulo(r, "QRLTituloEspecie2", QStringLiteral("Espécie Moeda"));
        DefinirRotulo(r, "QRLTituloQuantidade1", QStringLiteral("Quantidade Moeda"));
        DefinirRotulo(r, "QRLTituloQuantidade2", QStringLiteral("Quantidade Moeda"));
        DefinirRotulo(r, "QRLEspecie1", QStringLiteral("R$"));
        for (const char* n : {"QRLEspecieDoc", "QRLEspecieDoc2", "QRLEspecieDoc3"}) DefinirRotulo(r, n, QStringLiteral("DMI"));
        DefinirRotulo(r, "QRLTituloInstrucoes1", QStringLiteral("Instruções (Texto de Responsabilidade do Beneficiário)"));
        for (const char* n : {"qrmInstrucoes", "qrmInstrucoes1"}) r.Rotulo(QString::fromLatin1(n)).font.setPointSizeF(7);
        return;
    }
    default:
        TextosFrete(r, b, c);
        return;
    }
}

}

// Names the file after the document, or after the bank number when the document is blank: "P1/2"
// gives "Boleto bancário P1-2.pdf". A run of forbidden characters becomes a single hyphen. The
// path lies in the current directory, so it depends on where the program is running.
QString ArquivoPdfBoleto(const QString& documento, const QString& nossoNumero)
{
    QString nome = documento.trimmed().isEmpty() ? nossoNumero.trimmed() : documento.trimmed();
    // A number may hold characters no file name takes ("P1/2").
    nome.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]+")), QStringLiteral("-"));
    const QString base = nome.isEmpty() ? QStringLiteral("Boleto bancário") : QStringLiteral("Boleto bancário ") + nome;
    return QDir::current().filePath(base + QStringLiteral(".pdf"));
}

// Fills the report in layers: numbers and bar code through Preencher, then the bank's texts, then
// parties, amounts and dates. When Preencher refuses the data it returns false at once, and the
// report must not be printed.
bool PreencherBoleto(TFRel_Boleto& r, const VarianteBoleto& v, const DadosBoleto& d, const ContaCobranca& conta,
                     const EmpresaCobranca& e, const TituloImpresso& t, const QDate& hoje)
{
    if (!r.Preencher(d)) return false;
    r.arquivoPdf = ArquivoPdfBoleto(t.Documento, d.NossoNumero);
    if (v.contrato) TextosContrato(r, d.banco, conta, e);
    else if (v.oitoBancos) TextosFrete(r, d.banco, conta);
    else TextosReceber(r, d.banco, conta, e);

    const QString data = QStringLiteral("dd/MM/yyyy");
    if (v.contrato) {
        // Any value of Pessoa other than "J", an empty one included, is labelled CPF.
        const QString doc = (t.Pessoa == u"J" ? QStringLiteral("CNPJ: ") : QStringLiteral("CPF: ")) + t.CGC;
        DefinirRotulo(r, "qrlCedente", e.RazaoSocial);
        DefinirRotulo(r, "qrlCedente1", BeneficiarioBoleto(e));
        DefinirRotulo(r, "QRLEnderecoCedente",
                      QStringList{e.Endereco, e.Bairro, e.Cidade, e.UF, e.CEP}.join(QStringLiteral(" - ")));
        DefinirRotulo(r, "qrlSacado", t.Cliente + u' ' + t.Nome + QString(7, u' ') + doc);
        DefinirRotulo(r, "qrlSacado1", t.Cliente + u' ' + t.Nome + u' ' + doc);
    } else if (v.pagadorPorPessoa) {
        const QString doc = (t.Pessoa == u"J" ? QStringLiteral("CNPJ: ") : QStringLiteral("CPF: ")) + t.CGC;
        DefinirRotulo(r, "qrlCedente", BeneficiarioBoleto(e));
        DefinirRotulo(r, "qrlCedente1", BeneficiarioBoleto(e));
        DefinirRotulo(r, "QRLEnderecoCedente",
                      QStringList{e.Endereco, e.Bairro, e.Cidade, e.UF, e.CEP}.join(QStringLiteral(" - ")));
        DefinirRotulo(r, "qrlSacado", t.Nome + QString(7, u' ') + doc);
        DefinirRotulo(r, "qrlSacado1", t.Cliente + u' ' + t.Nome + u' ' + doc);
    } else {
        DefinirRotulo(r, "qrlCedente", e.RazaoSocial);
        DefinirRotulo(r, "qrlCedente1", e.RazaoSocial);
        // This branch ignores Pessoa and labels the number CNPJ for every payer.
        const QString sacado = t.Cliente + u' ' + t.Nome + QStringLiteral("       CNPJ: ") + t.CGC;
        DefinirRotulo(r, "qrlSacado", sacado);
        DefinirRotulo(r, "qrlSacado1", sacado);
    }
    const QString tres(3, u' ');
    r.DefinirLinhas(QStringLiteral("qrmEndereco"),
                    {t.Endereco, t.CEP + tres + t.Bairro + tres + t.Cidade + tres + t.UF + tres});
    // Amount and due date come from Boleto, so an overdue title shows its updated value and
    // today's date.
    DefinirRotulo(r, "qrlValor", formato::FormatFloat(QStringLiteral("#,##0.00"), t.Boleto.valor.toDouble()));
    DefinirRotulo(r, "qrlNumDoc", t.Documento);
    DefinirRotulo(r, "qrlDtEmissao", t.Emissao.toString(data));
    DefinirRotulo(r, "QRLProcessamento1", hoje.toString(data));
    DefinirRotulo(r, "qrlVenc", t.Boleto.vencimento.toString(data));
    // Receives the title's original value, not the updated one, so fine and interest are not
    // charged on an amount that already includes them.
    r.DefinirLinhas(QStringLiteral("qrmInstrucoes"), Instrucoes(v, d.banco, e, t.Valor, t.Taxa, e.PercentualMulta));
    return true;
}

bool SaidaCobranca::Imprimir(report::Report& r, QString* erro) { return r.printDirect({}, 1, erro); }

// The preview reports no failure, so the result is true even when the user closes it without
// printing.
bool SaidaCobranca::Visualizar(report::Report& r, QWidget* pai, QString*)
{
    r.preview(pai);
    return true;
}

bool SaidaCobranca::ExportarPdf(report::Report& r, const QString& caminho, QString* erro)
{
    return r.exportPdf(caminho, erro);
}

bool SaidaCobranca::Texto(const QString& porta, const std::function<void(ImpressaoTexto&)>& forma)
{
    return ImprimirTextoWindows1252(porta, forma);
}

// One shared object serves every caller that passes no output of its own; being static, it
// outlives the references they keep.
SaidaCobranca& SaidaPadrao()
{
    static SaidaCobranca s;
    return s;
}

}
