/*
 * Prints the receivable titles of one freight document, either as bank slips or as the cash
 * account's duplicatas, and separately the invoice of profile 355. The chosen account decides the
 * path: operation "01" goes to duplicatasCaixa, while other accounts give a bar code layout or
 * text on a pre-printed form. For a layout the number is stored before printing; on text forms the
 * title is marked after its lines are written. The window's grid is narrowed for the run and
 * restored by a scope guard. Results collect in ResultadoBoletoFrete, and titles finished before a
 * failure keep what was stored for them.
 */
#include "bankcollection/BoletoFrete.h"

#include "bankcollection/BoletoPreImpresso.h"
#include "bankcollection/DigitosBancarios.h"
#include "bankcollection/DuplicatasFreteTexto.h"
#include "bankcollection/EscolhaContaCobranca.h"
#include "bankcollection/URel_DuplicataFatura355.h"
#include "bankcollection/URel_DuplicataFrete.h"
#include "bankcollection/FormularioTexto.h"
#include "bankcollection/URel_Boleto.h"
#include "core/Comandos.h"
#include "core/Configuracao.h"
#include "core/Perfil.h"
#include "core/Rotinas.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/Mensagens.h"
#include "receivables/TitulosReceber.h"

#include <QFileInfo>
#include <QSqlError>

using namespace emissaoboleto;
using namespace formtexto;

namespace {

// The open freight document as its slips print it.
struct DocumentoFrete {
    // Boleto is the flag from Cad_Faturadores, not a slip number: Executar goes on only when it is
    // "T".
    QString Documento, Cliente, Nome, CGC, Inscricao, Boleto;
    QDate Emissao;
    double TaxaJuros = 0;
};

// Both joins are outer, so a document without a matching client or Cad_Faturadores row is still
// found, with empty texts and a rate of 0. nullopt therefore means that no Vendas row has this
// key. The values are read by position, so a change in the SELECT list must be repeated in the
// indexes below.
std::optional<DocumentoFrete> LerDocumentoFrete(db::Database& banco, const QString& chave)
{
    db::sql::Statement q = db::sql::exec(
        banco,
        QStringLiteral("SELECT v.Documento, v.Cliente, v.Emissao, k.Nome, k.CGC, k.Inscricao, k.Taxa, f.Boleto "
                       "FROM Vendas v LEFT JOIN Cad_Clientes k ON k.Cliente = v.Cliente "
                       "LEFT JOIN Cad_Faturadores f ON f.Faturador = v.TpRecebimento WHERE v.Chave = ?"),
        {chave});
    if (!q->next()) return std::nullopt;
    DocumentoFrete d;
    d.Documento = q->value(0).toString().trimmed();
    d.Cliente = q->value(1).toString().trimmed();
    d.Emissao = q->value(2).toDate();
    d.Nome = q->value(3).toString();
    d.CGC = q->value(4).toString();
    d.Inscricao = q->value(5).toString();
    d.TaxaJuros = q->value(6).toDouble();
    d.Boleto = q->value(7).toString().trimmed();
    return d;
}

// The instalments a run prints: the document's titles created by the
// window, with `PP` = pp unless pp is empty (all of them).
QList<TituloReceber> ParcelasFrete(db::Database& banco, const QString& chave, const QString& pp)
{
    // The order by due date, then Chave2, is the order in which slips are printed and numbers are
    // drawn from the counter. Chave2 settles the order of instalments that fall due on the same
    // day.
    QString condicao = QStringLiteral("c.Chave = ? AND c.Criador = 'V'");
    QVariantList valores{chave};
    if (!pp.isEmpty()) {
        // The condition and its value must be added together, since the placeholders are bound by
        // position.
        condicao += QStringLiteral(" AND c.PP = ?");
        valores << pp;
    }
    return LerTitulosReceber(banco, condicao + QStringLiteral(" ORDER BY c.Vencimento, c.Chave2"), valores);
}



}

// The database and the output are kept as references, so both must outlive this object.
EmissaoBoletoFrete::EmissaoBoletoFrete(db::Database& banco, SaidaCobranca& saida) : m_banco(banco), m_saida(saida)
{
    // These defaults can be replaced by the owner. escolherConta, aviso, erro and perfilAtivo are
    // called without a test and must stay set; impressoraBoleto, pastaLogos and logoComprovante
    // may be empty, which gives an empty string. The settings are read when the function is
    // called, not when the object is built.
    escolherConta = EscolherContaInstalada;
    aviso = [](const QString& t) { ui::ShowMessage(t); };
    erro = [](const QString& t) { ui::ErroPadrao(t); };
    impressoraBoleto = [] { return config::Instalacao().ImpressoraDeBoletos(); };
    pastaLogos = [] { return config::Instalacao().PastaLogosBancos; };
    logoComprovante = [] { return config::Instalacao().LogoComprovante; };
    perfilAtivo = [](int n) { return perfil::Ativo(n); };
}

// The result can be dropped here because Executar reports through aviso and erro while it runs.
void EmissaoBoletoFrete::EmitirDuplicata(sales::JanelaDuplicataFrete& janela, const QString& pp) { Executar(janela, pp); }

// Picks the account, settles which instalments belong to the run, then prints them one by one. An
// early return with an empty erro means there was nothing to do, the dialog was cancelled, or only
// a notice was shown. A failure in the middle stops the remaining titles but keeps the count and
// numbers gathered so far.
ResultadoBoletoFrete EmissaoBoletoFrete::Executar(sales::JanelaDuplicataFrete& janela, const QString& pp)
{
    ResultadoBoletoFrete r;
    const QString chave = janela.ChaveDocumento();
    if (chave.isEmpty()) return r;
    const std::optional<QString> operacao = escolherConta(janela.Pai());
    if (!operacao || operacao->isEmpty()) return r;
    QString falha;
    const std::optional<ContaCobranca> lida = LerContaCobranca(m_banco.connection(), *operacao, &falha);
    if (!lida) {
        r.erro = falha;
        erro(falha);
        return r;
    }
    const ContaCobranca conta = *lida;
    // The test comes before the "01" branch, so the cash account needs a Carteira as well. The
    // user is told through aviso and r.erro stays empty.
    if (conta.Carteira.trimmed().isEmpty()) {
        aviso(QStringLiteral("Favor preencher a carteira no cadastro de operações financeiras."));
        return r;
    }
    // The cash account leaves before the bank is recognised and before pp is used, as its papers
    // depend on neither.
    if (conta.Operacao == u"01") {
        duplicatasCaixa(janela, conta, chave, r);
        return r;
    }
    const Banco bancoConta = ReconhecerBanco(conta.Descricao);
    const bool hsbc = bancoConta == Banco::HSBC;
    // An HSBC run ignores pp and takes all the document's instalments: with pp "2", selecao is
    // still empty, so ParcelasFrete adds no PP condition and the grid is not narrowed to that
    // instalment.
    const QString selecao = hsbc ? QString() : pp;
    // The grid shows the run's titles until the run ends, whatever happens.
    janela.Restringir(selecao);
    // The guard stands outside the try block, so the grid is restored after the catch below has
    // shown its message, and also on each early return.
    struct Restaura {
        sales::JanelaDuplicataFrete& j;
        ~Restaura() { j.Restaurar(); }
    } restaura{janela};

    try {
        const std::optional<DocumentoFrete> doc = LerDocumentoFrete(m_banco, chave);
        // A document whose Boleto flag is not "T", including one with no Cad_Faturadores row, ends
        // the run without a message.
        if (!doc || doc->Boleto != u"T") return r;
        const QList<TituloReceber> titulos = ParcelasFrete(m_banco, chave, selecao);
        if (titulos.isEmpty()) return r;
        const EmpresaCobranca empresa = LerEmpresaCobranca(m_banco);
        const VarianteBoleto& v = VarianteFrete();

        // Exactly "F" selects the layout slip; another value, even an empty one, leads to the
        // pre-printed form.
        if (conta.PreImpresso == u"F") {
            // An unknown bank is refused before anything is stored.
            if (!BancoDoBoletoFrete(bancoConta)) {
                r.erro = MensagemBancoNaoSuportado(conta.Descricao, BancoDoBoletoFrete);
                erro(r.erro);
                return r;
            }
            for (const TituloReceber& t : titulos) {
                // The título takes its number in the number's own
                // transaction, and only while it still has the marks this
                // run read: another workstation's slip of it meanwhile stops
                // this one, so one título never carries two numbers.
                const DadosBoleto d = ComContadorConta(
                    m_banco, conta.Operacao,
                    [&](qint64 nn) {
                        // conta is shared by the whole run, so the counter value goes into a copy
                        // made for this title.
                        ContaCobranca atual = conta;
                        atual.NN = nn;
                        DadosBoleto novo = MontarBoletoFrete(atual, {t.Portador, t.Cheque.trimmed(), t.Emissao, t.Vencimento},
                                                             doc->Documento, t.Valor, t.Vencimento);
                        // The title's present Portador and Cheque went into MontarBoletoFrete,
                        // which reports through NumeroNovo whether the number is new. A kept
                        // number needs no write here, so a reprint leaves these two marks as they
                        // are.
                        if (novo.Erro.isEmpty() && novo.NumeroNovo) {
                            // This comes before the update, so an exception here leaves the title
                            // without the number.
                            ExigirNumeroLivre(m_banco, conta.Operacao, novo.NossoNumero, QStringLiteral("CAReceber"), t.Chave2);
                            receivables::AtualizarTitulo(m_banco, t.Chave2,
                                                         receivables::CamposTitulo()
                                                             .definir(QStringLiteral("Cheque"), novo.NossoNumero)
                                                             .definir(QStringLiteral("Portador"), conta.Operacao));
                        }
                        return novo;
                    },
                    [&] {
                        ExigirMarcasComoLidas(m_banco, QStringLiteral("CAReceber"), t.Chave2,
                                              {{QStringLiteral("Cheque"), t.Cheque}, {QStringLiteral("Portador"), t.Portador}});
                    });
                // Stops at this title; slips already sent remain counted in r and keep their
                // numbers.
                if (!d.Erro.isEmpty()) {
                    r.erro = d.Erro;
                    erro(d.Erro);
                    return r;
                }
                TituloImpresso i;
                i.Documento = t.Documento;
                i.Emissao = t.Emissao;
                i.Valor = t.Valor;
                i.Boleto = ValorDoBoleto(v, t.Valor, t.Vencimento, doc->TaxaJuros, 0, hoje);
                i.Cliente = doc->Cliente;
                i.Nome = doc->Nome;
                i.CGC = doc->CGC;
                i.Endereco = t.Endereco;
                i.Bairro = t.Bairro;
                i.Cidade = t.Cidade;
                i.UF = t.UF;
                i.CEP = t.CEP;
                i.Taxa = doc->TaxaJuros;
                // A layout of its own for each slip: one prepared for the
                // slip before would print that slip again.
                TFRel_Boleto rel(pastaLogos ? pastaLogos() : QString());
                PreencherBoleto(rel, v, d, conta, empresa, i, hoje);
                // The lists are filled before the slip goes out. If the third slip fails to print,
                // they hold three entries while impressos is 2.
                r.codigosBarras << d.CodigoBarras;
                r.nossosNumeros << d.NossoNumero;
                const bool ok = perfil::Ativo(244) ? m_saida.Visualizar(rel, janela.Pai(), &falha)
                                                   : m_saida.Imprimir(rel, &falha);
                if (!ok) {
                    // The number was taken before printing started, so a slip that did not go out
                    // has to hand it back here.
                    DevolverNumero(m_banco, conta.Operacao, d, true);
                    r.erro = falha.isEmpty() ? QStringLiteral("O boleto não foi impresso.") : falha;
                    erro(r.erro);
                    return r;
                }
                // The slip went out: its number is the título's nosso número
                // too, where the remittance sends it and the bank's return
                // finds it (Cheque keeps it for this window). A number kept
                // from a slip printed before gets there as well.
                if (t.NossoNumero.trimmed() != d.NossoNumero)
                    db::inTransaction(m_banco, [&] {
                        // Still the título whose number this slip printed.
                        ExigirMarcasComoLidas(m_banco, QStringLiteral("CAReceber"), t.Chave2,
                                              {{QStringLiteral("Cheque"), d.NossoNumero}});
                        receivables::AtualizarTitulo(
                            m_banco, t.Chave2, receivables::CamposTitulo().definir(QStringLiteral("NossoNumero"), d.NossoNumero));
                    });
                // Counted last: an exception while storing NossoNumero leaves this slip out of
                // impressos although it was printed.
                ++r.impressos;
            }
            return r;
        }

        // Text on the bank's pre-printed form, title after title; each title
        // is stored right after its lines went out.
        const Currency taxa = Currency::fromDouble(empresa.TaxaBoleto);
        // The printing callback returns nothing, so an error inside it is carried out through this
        // variable. It is tested before impresso, so the cause found in the database wins over the
        // general message.
        QString falhaBanco;
        const bool impresso = m_saida.Texto(impressoraBoleto ? impressoraBoleto() : QString(), [&](ImpressaoTexto& s) {
            s.CondensadoDesliga();
            s.LinhaEmBranco();
            for (const TituloReceber& t : titulos) {
                Currency valor = t.Valor;
                try {
                    // The fee goes on once: only while the title still has its first amount.
                    if (!taxa.isZero() && t.Valor == t.VlOriginal) {
                        // With a fee of 2.50, a title of 100.00 becomes 102.50. Only Valor is
                        // written, so on a second run 102.50 differs from VlOriginal 100.00 and
                        // the fee is not added again.
                        valor = t.Valor + taxa;
                        receivables::AtualizarTitulo(m_banco, t.Chave2,
                                                     receivables::CamposTitulo().definir(QStringLiteral("Valor"), valor));
                    }
                } catch (const db::Error& e) {
                    falhaBanco = e.what();
                    return;
                }
                // The document's client and date, the title's billing address.
                BoletoTextoTitulo bt = BoletoTextoDoTitulo(t);
                // These fields replace what BoletoTextoDoTitulo took from the title; valor
                // includes the fee, which t, read before the update, does not have.
                bt.Emissao = doc->Emissao;
                bt.Valor = valor;
                bt.TaxaJuros = doc->TaxaJuros;
                bt.Cliente = doc->Cliente;
                bt.Nome = doc->Nome;
                bt.CGC = doc->CGC;
                bt.Inscricao = doc->Inscricao;
                BoletoTextoTitulos(s, bancoConta, empresa, bt, hoje);
                // Declared outside the callback because the callback returns an empty DadosBoleto;
                // this is how the form number reaches r.nossosNumeros.
                QString cheque;
                const DadosBoleto passo = ComContadorConta(m_banco, conta.Operacao, [&](qint64 nn) {
                    cheque = NumeroFormularioPreImpresso(conta, nn, perfil::Ativo(71));
                    receivables::CamposTitulo c;
                    c.definir(QStringLiteral("Portador"), conta.Operacao)
                        .definir(QStringLiteral("Cobranca"), hoje)
                        .definir(QStringLiteral("Cheque"), cheque);
                    // The form's number is the título's bank number only
                    // where it is one, in the bank's form, and the título
                    // has none yet: a second form of a título keeps the
                    // first's. Otherwise the bank's entry confirmation
                    // brings it.
                    const QString doBanco = NossoNumeroDoFormulario(conta, cheque);
                    // NossoNumero is read from the table again instead of from t, so a number
                    // stored since the titles were loaded also counts and is not overwritten.
                    if (!doBanco.isEmpty()
                        && LerMarcaTravada(m_banco, QStringLiteral("CAReceber"), t.Chave2, QStringLiteral("NossoNumero")).isEmpty()) {
                        ExigirNumeroLivre(m_banco, conta.Operacao, doBanco, QStringLiteral("CAReceber"), t.Chave2);
                        c.definir(QStringLiteral("NossoNumero"), doBanco);
                    }
                    // One update writes the account, the date, the form number and, where set
                    // above, the bank number, so they are stored together.
                    receivables::AtualizarTitulo(m_banco, t.Chave2, c);
                    return DadosBoleto();
                });
                if (!passo.Erro.isEmpty()) {
                    falhaBanco = passo.Erro;
                    return;
                }
                r.nossosNumeros << cheque;
                ++r.impressos;
            }
        });
        if (!falhaBanco.isEmpty()) {
            r.erro = falhaBanco;
            erro(falhaBanco);
        } else if (!impresso) {
            r.erro = QStringLiteral("Os boletos não foram impressos.");
        }
    } catch (const db::Error& e) {
        r.erro = e.what();
        erro(r.erro);
    }
    return r;
}

// An empty return means the run may go on: either no logo is configured or its file can be read.
// Otherwise the text is ready to show to the user.
QString EmissaoBoletoFrete::logoIlegivel(const QString& logo) const
{
    if (logo.isEmpty() || IniFile::NaoConfigurado(logo)) return {};
    const QFileInfo f(logo);
    if (f.isFile() && f.isReadable()) return {};
    return QStringLiteral("Não foi possível abrir o arquivo do logotipo: ") + logo;
}

// Without a text form from the profiles, one layout report carries all the titles and the titles
// themselves are not changed. With a text form, titles are printed one after another and each is
// marked with the account and the date. No bank number is drawn on either path.
void EmissaoBoletoFrete::duplicatasCaixa(sales::JanelaDuplicataFrete& janela, const ContaCobranca& conta,
                                         const QString& chave, ResultadoBoletoFrete& r)
{
    // The cash account takes every title of the document, whatever its PP.
    janela.Restringir(QString());
    struct Restaura {
        sales::JanelaDuplicataFrete& j;
        ~Restaura() { j.Restaurar(); }
    } restaura{janela};
    // Returns nothing, so "return falhou(...)" records the error, shows it and leaves the method
    // in one statement.
    const auto falhou = [&](const QString& texto) {
        r.erro = texto;
        erro(texto);
    };
    try {
        const std::optional<DocumentoDuplicataFrete> doc = LerDocumentoDuplicataFrete(m_banco, chave);
        if (!doc) return;
        // The grid's order: the table's key.
        const QList<TituloReceber> titulos = LerTitulosReceber(
            m_banco, QStringLiteral("c.Chave = ? AND c.Criador = 'V' ORDER BY c.Chave2"), {chave});
        if (titulos.isEmpty()) return;
        const EmpresaCobranca empresa = LerEmpresaCobranca(m_banco);
        const std::optional<FormaDuplicataFrete> forma = EscolherFormaDuplicataFrete(perfilAtivo);
        const QString logo = logoComprovante ? logoComprovante() : QString();
        QString falha;

        if (!forma) {
            // The logo is checked on this branch alone because the text forms do not use it.
            if (const QString e = logoIlegivel(logo); !e.isEmpty()) return falhou(e);
            // Profile 355 is tested before 356, so it wins when both are on. Its report loads its
            // own data by the document key instead of taking the titles read above, which is why
            // the count comes from QCAR.
            if (perfilAtivo(355)) {
                TFRel_DuplicataFatura355 f(m_banco, empresa, LerTextosCobranca(), false, logo);
                if (!f.Abrir(chave)) return;
                // Preparar must succeed before anything is sent; both calls put their reason in
                // falha, and the general text is used when they leave it empty.
                if (!f.Preparar(&falha) || !m_saida.Imprimir(f, &falha))
                    return falhou(falha.isEmpty() ? QStringLiteral("A duplicata não foi impressa.") : falha);
                r.impressos = f.QCAR.size();
                return;
            }
            TFRel_DuplicataFrete rel(perfilAtivo(356) ? TFRel_DuplicataFrete::Modelo::Duplicata356
                                                      : TFRel_DuplicataFrete::Modelo::Duplicata,
                                     empresa, *doc, titulos, logo);
            if (!m_saida.Imprimir(rel, &falha))
                return falhou(falha.isEmpty() ? QStringLiteral("A duplicata não foi impressa.") : falha);
            r.impressos = titulos.size();
            return;
        }

        // Text forms: from the title under the cursor (23 and 78: from the first).
        qsizetype inicio = 0;
        // With titles 11, 12 and 13 and the cursor on 12, inicio becomes 1 and the run prints 12
        // and 13. If the current title is not in the list, inicio stays 0 and the run starts at
        // the first. This relies on the list having the same order as the grid.
        if (!FormaDesdeOPrimeiro(*forma)) {
            const qint64 atual = janela.TituloAtual();
            for (qsizetype i = 0; i < titulos.size(); ++i)
                if (titulos.at(i).Chave2 == atual) inicio = i;
        }
        // Built once before printing and shared by each title, with the extra data read just for
        // the form that needs it. For NF23, titles of 100, 150 and 250 give a Total of 500
        // whichever title the run starts from, because the sum does not depend on inicio.
        ContextoDuplicataFrete c;
        c.V = *doc;
        c.E = empresa;
        if (*forma == FormaDuplicataFrete::NF51) c.C = LerClienteDuplicataFrete(m_banco, doc->Cliente);
        if (*forma == FormaDuplicataFrete::NF23)
            for (const TituloReceber& t : titulos) c.Total += t.Valor;
        if (*forma == FormaDuplicataFrete::NF78) c.Total = SomaTitulosNF78(m_banco, chave);
        if (*forma == FormaDuplicataFrete::NF11) c.LocalEmissao = LerTextosCobranca().LocalEmissao;

        QString falhaBanco;
        const bool impresso = m_saida.Texto(impressoraBoleto ? impressoraBoleto() : QString(), [&](ImpressaoTexto& s) {
            AbrirDuplicataFrete(s, *forma);
            for (qsizetype i = inicio; i < titulos.size(); ++i) {
                const TituloReceber& t = titulos.at(i);
                DuplicataFrete(s, *forma, c, t);
                // Each printed title is stored at once: a later failure keeps it.
                try {
                    // Cheque is left alone, unlike on the bank slips, because a cash duplicata has
                    // no form number to keep.
                    receivables::AtualizarTitulo(m_banco, t.Chave2,
                                                 receivables::CamposTitulo()
                                                     .definir(QStringLiteral("Portador"), conta.Operacao)
                                                     .definir(QStringLiteral("Cobranca"), hoje));
                } catch (const db::Error& e) {
                    falhaBanco = e.what();
                    return;
                }
                ++r.impressos;
            }
        });
        if (!falhaBanco.isEmpty())
            falhou(falhaBanco);
        else if (!impresso)
            r.erro = QStringLiteral("As duplicatas não foram impressas.");
    } catch (const db::Error& e) {
        falhou(e.what());
    }
}

// Returns true even after a failure: Fatura has already passed the reason to erro, so its text is
// not needed here.
bool EmissaoBoletoFrete::ImprimirFatura(sales::JanelaDuplicataFrete& janela)
{
    Fatura(janela);
    return true;
}

// Needs no account and changes no title, so it can be repeated without touching the counter or the
// marks. The reason for a failure is gathered in falha and shown once at the end; an empty return
// covers both a printed invoice and a document without titles.
QString EmissaoBoletoFrete::Fatura(sales::JanelaDuplicataFrete& janela)
{
    const QString chave = janela.ChaveDocumento();
    if (chave.isEmpty()) return {};
    QString falha;
    try {
        const std::optional<DocumentoDuplicataFrete> doc = LerDocumentoDuplicataFrete(m_banco, chave);
        if (!doc) return {};
        const QList<TituloReceber> titulos = LerTitulosReceber(
            m_banco, QStringLiteral("c.Chave = ? AND c.Criador = 'V' ORDER BY c.Chave2"), {chave});
        if (titulos.isEmpty()) return {};
        const QString logo = logoComprovante ? logoComprovante() : QString();
        falha = logoIlegivel(logo);
        // An unreadable logo stops the invoice before the report is built.
        if (falha.isEmpty()) {
            TFRel_DuplicataFrete rel(TFRel_DuplicataFrete::Modelo::Fatura355, LerEmpresaCobranca(m_banco), *doc,
                                     titulos, logo);
            // The general text fills in only when printing failed and the output gave no reason of
            // its own.
            if (!m_saida.Imprimir(rel, &falha) && falha.isEmpty()) falha = QStringLiteral("A fatura não foi impressa.");
        }
    } catch (const db::Error& e) {
        falha = e.what();
    }
    if (!falha.isEmpty()) erro(falha);
    return falha;
}
