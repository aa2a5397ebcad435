#include "receivables/ListaCAR.h"

#include "core/DigitosCGC.h"
#include "platform/db/Sql.h"
#include "receivables/EstadosTitulo.h"

namespace receivables {

namespace {

// The grid's columns: the title's, the document's and the seller's, and the
// client's and second client's (the billing address in reused columns)
// read in the same statement instead of one lookup per row and field.
const QString kColunasCAR = QStringLiteral(
    "SELECT Cad_Vendedor.EMail EMailVendedor, Cad_Vendedor.Nome NomeVendedor, CAReceber.Chave, CAReceber.Chave2, "
    "CAReceber.Emissao, CAReceber.Documento, CAReceber.Vencimento, CAReceber.Banco, CAReceber.Agencia, "
    "CAReceber.Cheque, CAReceber.Cliente, CAReceber.Valor, CAReceber.Portador, CAReceber.Cobranca, "
    "CAReceber.Origem, CAReceber.Tipo, CAReceber.Recebimento, CAReceber.AuditoriaBaixa, CAReceber.Documento2, "
    "CAReceber.Responsavel, CAReceber.Unificado, CAReceber.PP, CAReceber.Historico, CAReceber.VLOriginal, "
    "CAReceber.Marcar, CAReceber.Criador, CAReceber.ComissVendedor, CAReceber.Acompanhamento, "
    "CAReceber.ObservacaoBaixa, CAReceber.Valor2, CAReceber.PagamentoComissao, CAReceber.ChequeNominal, "
    "Cad_Faturadores.Sigla, Vendas.Documento DocVenda, Vendas.Vendedor, Vendas.Pedido, CAReceber.TaxaBoleto, "
    "CAReceber.NossoNumero, Vendas.Cliente2, CAReceber.CGCCheque, Vendas.NFS, "
    "Cad_Clientes.Nome, Cad_Clientes.Tipo Pessoa, Cad_Clientes.CGC, Cad_Clientes.Inscricao, Cad_Clientes.Fone, "
    "Cad_Clientes.Contato, Cad_Clientes.EMail, Cad_Clientes.Fantasia, Cad_Clientes.Taxa, Cad_Clientes.PlanoContas, "
    "Cad_Clientes.Banco2 Endereco, Cad_Clientes.RefPessoal1 Bairro, Cad_Clientes.RefPessoal2 Cidade, "
    "Cad_Clientes.AG2 UF, Cad_Clientes.CC2 CEP, "
    "Clientes2.Nome Nome2, Clientes2.Tipo Pessoa2, Clientes2.CGC CGC2, Clientes2.Banco2 Endereco2, "
    "Clientes2.RefPessoal1 Bairro2, Clientes2.RefPessoal2 Cidade2, Clientes2.AG2 UF2, Clientes2.CC2 CEP2, "
    "Cad_Faturadores.Descricao TpRecebimento, Operacoes.Descricao DescricaoOperacao ");

// The joins the filters read, the same for the grid and the total, so the
// total sums the rows the grid shows. Documents join titles of creators
// "V", "C" and none; the counter takings join counter-sale titles ("P"),
// found by the title's key: with the date written "+column", SQLite, which
// plans without statistics, does not look them up by the date instead,
// reading every taking of the day for each row of a screen.
const QString kTabelasFiltro = QStringLiteral(
    "FROM CAReceber "
    "LEFT JOIN Cad_Faturadores ON CAReceber.Tipo = Cad_Faturadores.Faturador "
    "LEFT JOIN Cad_Clientes ON CAReceber.Cliente = Cad_Clientes.Cliente "
    "LEFT JOIN Vendas ON CAReceber.Chave = Vendas.Chave AND (CAReceber.Criador = 'V' OR CAReceber.Criador = 'C' "
    "OR CAReceber.Criador IS NULL) "
    "LEFT JOIN Faturamento ON CAReceber.Chave = Faturamento.Chave AND Faturamento.Cartao IS NOT NULL "
    "AND CAReceber.Emissao = +Faturamento.Data AND CAReceber.Tipo = Faturamento.Faturador AND CAReceber.Criador = 'P' ");
// Almost every title is not cancelled: written "+column" the test leads no
// plan on SQLite, which plans without statistics and would take the index
// that begins with it for a narrow one, reading the whole table through it
// to sort it instead of the index of the view's state or order (Firebird
// reads "+column" as the column).
const QString kCondicaoFixa = QStringLiteral("WHERE +CAReceber.Cancelado = 'F' AND CAReceber.Valor IS NOT NULL");
// Joins of the grid alone: each matches at most one row by its key (a title
// joins either a document or counter takings, so one seller), so the total
// sums the same rows without them.
const QString kTabelasCAR = kTabelasFiltro + QStringLiteral(
    "LEFT JOIN Cad_Vendedor ON Vendas.Vendedor = Cad_Vendedor.Vendedor OR (CAReceber.Criador = 'P' "
    "AND Faturamento.Vendedor = Cad_Vendedor.Vendedor) "
    "LEFT JOIN Cad_Clientes Clientes2 ON Vendas.Cliente2 = Clientes2.Cliente "
    "LEFT JOIN Operacoes ON CAReceber.Portador = Operacoes.Operacao ") + kCondicaoFixa;
const QString kTabelasTotal = kTabelasFiltro + kCondicaoFixa;
// The total over the titles alone, while no condition reads a joined table:
// the joins would be looked up for every title summed (most of the table
// for the settled view).
const QString kTotalSemJuncoes = QStringLiteral("SELECT SUM(CAReceber.Valor) FROM CAReceber ") + kCondicaoFixa;

// A title without a cheque, in a form no index serves.
const QString kSemCheque = QStringLiteral("COALESCE(CAReceber.Cheque, '') = ''");

const QList<EstadoTitulo> kEstadosVisao = {EstadoTitulo::Aberto,           EstadoTitulo::AbertoSemChequePre,
                                           EstadoTitulo::ChequePreDatado,  EstadoTitulo::Vendido,
                                           EstadoTitulo::BaixadoAteHoje,   EstadoTitulo::BaixadoDataFutura,
                                           EstadoTitulo::Consumido};

// Search key -> order columns of the result (the key ends every order).
const QList<QPair<QString, QString>> kOrdens = {
    {QStringLiteral("Vencimento"), QStringLiteral("Vencimento")},
    {QStringLiteral("Documento"), QStringLiteral("Documento")},
    {QStringLiteral("Chave"), QStringLiteral("Chave")},
    {QStringLiteral("Cliente"), QStringLiteral("Cliente;Vencimento")},
    {QStringLiteral("Cheque"), QStringLiteral("Cheque;Vencimento")},
    {QStringLiteral("NossoNumero"), QStringLiteral("NossoNumero")},
    {QStringLiteral("NFS"), QStringLiteral("NFS")},
    {QStringLiteral("Pedido"), QStringLiteral("Pedido")},
    {QStringLiteral("Valor"), QStringLiteral("Valor")},
};

// Columns another window may order by: the title's own.
const QStringList kColunasOrdenaveis = {
    QStringLiteral("Vencimento"), QStringLiteral("Emissao"), QStringLiteral("Documento"), QStringLiteral("Chave"),
    QStringLiteral("Cliente"), QStringLiteral("Cheque"), QStringLiteral("NossoNumero"), QStringLiteral("Valor"),
    QStringLiteral("Portador"), QStringLiteral("Tipo"), QStringLiteral("Recebimento"), QStringLiteral("NFS"),
    QStringLiteral("Pedido")};

QString nomePeriodo(bool emissao) { return ConsultaCAR::Periodo + (emissao ? QStringLiteral("Emissao") : QStringLiteral("Vencimento")); }

QString nomeSegundo(ConsultaCAR::FiltroSegundo t) { return ConsultaCAR::Segundo + QString::number(int(t)); }

const QList<QPair<ConsultaCAR::FiltroSegundo, QString>> kSegundos = {
    {ConsultaCAR::FiltroSegundo::Recebimento, QStringLiteral("CAReceber.Tipo = ?")},
    {ConsultaCAR::FiltroSegundo::Cliente, QStringLiteral("CAReceber.Cliente = ?")},
    {ConsultaCAR::FiltroSegundo::Portador, QStringLiteral("CAReceber.Portador = ?")},
    {ConsultaCAR::FiltroSegundo::Sigla, QStringLiteral("Cad_Faturadores.Sigla = ?")},
    {ConsultaCAR::FiltroSegundo::Vendedor, QStringLiteral("Vendas.Vendedor = ?")},
    {ConsultaCAR::FiltroSegundo::PreVenda, QStringLiteral("Vendas.Pedido = ?")},
};

}

const QString ConsultaCAR::Transportador = QStringLiteral("Transportador");
const QString ConsultaCAR::PlanoContas = QStringLiteral("PlanoContas");
const QString ConsultaCAR::Periodo = QStringLiteral("Periodo");
const QString ConsultaCAR::Segundo = QStringLiteral("Segundo");
const QString ConsultaCAR::SemCheque = QStringLiteral("SemCheque");
const QString ConsultaCAR::Marcados = QStringLiteral("Marcados");

SeparacaoCheque LerSeparacaoCheque(const QString& valorIni)
{
    if (valorIni == u"Sim") return SeparacaoCheque::Sim;
    if (valorIni == u"Não") return SeparacaoCheque::Nao;
    return SeparacaoCheque::Outro;
}

VisaoCAR ProximaVisao(VisaoCAR atual, SeparacaoCheque s)
{
    switch (atual) {
    case VisaoCAR::Aberto:
        if (s == SeparacaoCheque::Sim) return VisaoCAR::ChequePre;
        if (s == SeparacaoCheque::Nao) return VisaoCAR::Vendido;
        return atual;
    case VisaoCAR::ChequePre: return VisaoCAR::Vendido;
    case VisaoCAR::Vendido: return VisaoCAR::Baixado;
    case VisaoCAR::Baixado: return VisaoCAR::BaixadoFuturo;
    case VisaoCAR::BaixadoFuturo: return VisaoCAR::Unificado;
    case VisaoCAR::Unificado: return VisaoCAR::Aberto;
    case VisaoCAR::Origem: return atual;
    }
    return atual;
}

const QStringList& BotoesAcao()
{
    static const QStringList b = {"SBBaixa",     "SBVendaCredito", "SBAtualizar", "SBDesconto",
                                  "SBParcelamento", "SBUnificar",  "SBCheque",    "SBProrrogacao",
                                  "SBPortador",  "SBCancelar"};
    return b;
}

const QStringList& CamposLocalizar()
{
    static const QStringList c = [] {
        QStringList r;
        for (const auto& o : kOrdens) r << o.first;
        return r;
    }();
    return c;
}

AparenciaVisao Aparencia(VisaoCAR v)
{
    const QString baixar = QStringLiteral("Baixar título"), estornar = QStringLiteral("Estornar título");
    const QString desconto = QStringLiteral("Efetuar acréscimo / desconto"),
                  devolucao = QStringLiteral("Devolução de cheque");
    AparenciaVisao a;
    switch (v) {
    case VisaoCAR::Aberto:
        a = {QStringLiteral("CAR - títulos em aberto"), true, {}, baixar, desconto, QStringLiteral("Responsavel"),
             QStringLiteral("Cobranca"), QStringLiteral("Cobranca"), QStringLiteral("PagamentoComissao"),
             QStringLiteral("Comissão")};
        break;
    case VisaoCAR::ChequePre:
        a = {QStringLiteral("CAR - títulos em aberto (cheque pré datado)"), true, {}, baixar, desconto,
             QStringLiteral("Responsavel"), QStringLiteral("ChequeNominal"), QStringLiteral("Sacado"),
             QStringLiteral("PagamentoComissao"), QStringLiteral("Comissão")};
        break;
    case VisaoCAR::Vendido:
        a = {QStringLiteral("CAR - títulos vendidos (em aberto)"), true,
             {"SBUnificar", "SBVendaCredito", "SBProrrogacao", "SBPortador", "SBCheque", "SBCancelar", "SBDesconto",
              "SBAtualizar", "SBParcelamento"},
             baixar, devolucao, QStringLiteral("AuditoriaBaixa"), {}, {}, {}, {}};
        break;
    case VisaoCAR::Baixado:
        a = {QStringLiteral("CAR - títulos baixados"), false, {"SBAtualizar", "SBParcelamento"}, estornar, devolucao,
             {}, QStringLiteral("Recebimento"), QStringLiteral("Recebido"), QStringLiteral("Documento2"),
             QStringLiteral("Doc. Baixa")};
        break;
    case VisaoCAR::BaixadoFuturo:
        a = {QStringLiteral("CAR - títulos baixados(data futura)"), false,
             {"SBAtualizar", "SBParcelamento", "SBDesconto"}, estornar, devolucao, {}, {}, {}, {}, {}};
        break;
    case VisaoCAR::Unificado:
        a = {QStringLiteral("CAR - títulos unificados / parcelados"), false,
             {"SBBaixa", "SBAtualizar", "SBParcelamento"}, estornar, devolucao, {}, {}, {},
             QStringLiteral("PagamentoComissao"), QStringLiteral("Comissão")};
        break;
    case VisaoCAR::Origem:
        a.legenda = QStringLiteral("CAR - título parcelado / unificado");
        break;
    }
    // The views after the sold one keep what it disabled until the open
    // view comes back.
    if (v == VisaoCAR::Baixado || v == VisaoCAR::BaixadoFuturo || v == VisaoCAR::Unificado)
        for (const QString& b : Aparencia(VisaoCAR::Vendido).desabilitados)
            if (b != u"SBDesconto" || v != VisaoCAR::Baixado)
                if (!a.desabilitados.contains(b)) a.desabilitados << b;
    return a;
}

ConsultaCAR::ConsultaCAR(db::Backend b)
    : m_b(b),
      m_comando(kColunasCAR + kTabelasCAR, QStringLiteral("SELECT SUM(CAReceber.Valor) ") + kTabelasTotal)
{
    // The states' own not-cancelled test written as the fixed condition
    // writes it, so that it leads no plan either.
    for (EstadoTitulo e : kEstadosVisao) {
        QString texto = Condicao(e, b, QDate(), QStringLiteral("CAReceber")).texto;
        texto.replace(QStringLiteral("CAReceber.Cancelado = 'F'"), QStringLiteral("+CAReceber.Cancelado = 'F'"));
        // Pre-dated cheques are a tenth of the open titles: with the sale
        // date written "+column" as well, SQLite walks the index of the titles
        // not settled in due-date order, which tells them apart by itself,
        // instead of reading every open title in turn to find them.
        if (e == EstadoTitulo::ChequePreDatado)
            texto.replace(QStringLiteral("CAReceber.DataVendaCredito IS NULL"),
                          QStringLiteral("+CAReceber.DataVendaCredito IS NULL"));
        // The test of a cheque is written so that no index serves it either:
        // Firebird, reading "+column" as the column, would gather nearly every
        // title from the cheque index for it.
        texto.replace(QStringLiteral("CAReceber.Cheque IS NOT NULL AND CAReceber.Cheque <> ''"),
                      QStringLiteral("NOT (") + kSemCheque + u')');
        m_comando.condicao(NomeEstado(e), texto);
    }
    // Almost every title has no cheque: written so that no index serves it,
    // neither back-end reads them all through the cheque index (SQLite when a
    // further screen bounds the due date, Firebird always).
    m_comando.condicao(SemCheque, kSemCheque);
    m_comando.condicao(Transportador, QStringLiteral("Vendas.Transportador = ?"));
    m_comando.condicao(PlanoContas, QStringLiteral("Cad_Clientes.PlanoContas = ?"));
    m_comando.condicao(Marcados, QStringLiteral("CAReceber.Marcar = 'T'"));
    m_comando.condicao(nomePeriodo(false), QStringLiteral("CAReceber.Vencimento BETWEEN ? AND ?"));
    m_comando.condicao(nomePeriodo(true), QStringLiteral("CAReceber.Emissao BETWEEN ? AND ?"));
    for (const auto& s : kSegundos) m_comando.condicao(nomeSegundo(s.first), s.second);
    Ordenar(QStringLiteral("Vencimento"));
}

void ConsultaCAR::DefinirVisao(VisaoCAR v, SeparacaoCheque s, const QDate& hoje)
{
    // The origin view's condition belongs to the split and unification
    // commands; it is added by name.
    // The sources it lists are settled: the state of the view it left goes.
    if (v == VisaoCAR::Origem) {
        for (EstadoTitulo e : kEstadosVisao) m_comando.remover(NomeEstado(e));
        m_comando.remover(SemCheque);
        m_visao = v;
        return;
    }
    for (EstadoTitulo e : kEstadosVisao) m_comando.remover(NomeEstado(e));
    m_comando.remover(SemCheque);
    const bool separar = s == SeparacaoCheque::Sim;
    EstadoTitulo e = EstadoTitulo::Aberto;
    switch (v) {
    case VisaoCAR::Aberto: e = separar ? EstadoTitulo::AbertoSemChequePre : EstadoTitulo::Aberto; break;
    case VisaoCAR::ChequePre: e = EstadoTitulo::ChequePreDatado; break;
    case VisaoCAR::Vendido: e = EstadoTitulo::Vendido; break;
    // The total leaves out the future settlements the grid does not show.
    case VisaoCAR::Baixado: e = EstadoTitulo::BaixadoAteHoje; break;
    case VisaoCAR::BaixadoFuturo: e = EstadoTitulo::BaixadoDataFutura; break;
    case VisaoCAR::Unificado:
        e = EstadoTitulo::Consumido;
        if (separar) m_comando.usar(SemCheque);
        break;
    case VisaoCAR::Origem: break;
    }
    UsarEstado(m_comando, e, m_b, hoje);
    m_visao = v;
}

void ConsultaCAR::FiltrarTransportador(const QString& codigo)
{
    m_comando.remover(Transportador);
    if (!codigo.isEmpty()) m_comando.usar(Transportador, {codigo});
}

void ConsultaCAR::FiltrarPlanoContas(const QString& conta)
{
    m_planoContas = conta;
    m_comando.remover(PlanoContas);
    if (!conta.isEmpty()) m_comando.usar(PlanoContas, {conta});
}

void ConsultaCAR::SomenteMarcados(bool ligar)
{
    m_comando.remover(Marcados);
    m_comando.remover(PlanoContas);
    if (ligar) m_comando.usar(Marcados);
    else if (!m_planoContas.isEmpty()) m_comando.usar(PlanoContas, {m_planoContas});
}

void ConsultaCAR::FiltrarPeriodo(bool emissao, const QDate& inicio, const QDate& fim)
{
    RemoverPeriodo();
    m_comando.usar(nomePeriodo(emissao), {db::sql::toDb(m_b, db::FieldType::Date, inicio),
                                          db::sql::toDb(m_b, db::FieldType::Date, fim)});
}

void ConsultaCAR::RemoverPeriodo()
{
    m_comando.remover(nomePeriodo(false));
    m_comando.remover(nomePeriodo(true));
}

void ConsultaCAR::FiltrarSegundo(FiltroSegundo tipo, const QString& valor)
{
    RemoverSegundo();
    m_comando.usar(nomeSegundo(tipo), {valor});
}

void ConsultaCAR::RemoverSegundo()
{
    for (const auto& s : kSegundos) m_comando.remover(nomeSegundo(s.first));
}

void ConsultaCAR::AdicionarCondicao(const QString& nome, const QString& texto, const QVariantList& valores)
{
    if (!m_externas.contains(nome)) {
        m_comando.condicao(nome, texto);   // refuses a name already declared
        m_externas << nome;
    }
    m_comando.usar(nome, valores);
}

void ConsultaCAR::RemoverCondicao(const QString& nome)
{
    if (m_externas.contains(nome)) m_comando.remover(nome);
}

QString ConsultaCAR::SelecaoChaves(QVariantList* valores) const
{
    // The total runs over the same joins and conditions as the grid: only
    // its select list differs.
    static const QString somaTotal = QStringLiteral("SELECT SUM(CAReceber.Valor) ");
    const QString total = m_comando.textoTotal();
    Q_ASSERT(total.startsWith(somaTotal));
    *valores = m_comando.valores();
    return QStringLiteral("SELECT CAReceber.Chave2 ") + total.mid(somaTotal.size());
}

bool ConsultaCAR::Ordenar(const QString& campoLocalizar)
{
    for (const auto& o : kOrdens)
        if (o.first == campoLocalizar) {
            m_ordem = o.second + QStringLiteral(";Chave2");
            return true;
        }
    return false;
}

bool ConsultaCAR::OrdenarPorColunas(const QStringList& colunas)
{
    if (colunas.isEmpty()) return false;
    for (const QString& c : colunas)
        if (!kColunasOrdenaveis.contains(c)) return false;
    m_ordem = colunas.join(u';') + QStringLiteral(";Chave2");
    return true;
}

void ConsultaCAR::Aplicar(db::Query& q) const
{
    m_comando.aplicar(q);
    using T = db::FieldType;
    for (const char* c : {"Valor", "VLOriginal", "Valor2"}) q.SetFieldType(QString::fromLatin1(c), T::Money);
    for (const char* c : {"Emissao", "Vencimento", "Recebimento", "Cobranca", "PagamentoComissao"})
        q.SetFieldType(QString::fromLatin1(c), T::Date);
    for (const char* c : {"ComissVendedor", "TaxaBoleto", "Taxa"}) q.SetFieldType(QString::fromLatin1(c), T::Float);
    for (const char* c : {"Chave2", "Unificado"}) q.SetFieldType(QString::fromLatin1(c), T::Integer);
    q.SetKeysetOrder(m_ordem);
}

QString ConsultaCAR::TextoTotal() const
{
    const QString total = m_comando.textoTotal();
    // Conditions on the joined tables (and those of other windows, whose
    // columns are not known here) keep the joins.
    bool juncoes = m_comando.usando(Transportador) || m_comando.usando(PlanoContas)
                   || m_comando.usando(nomeSegundo(FiltroSegundo::Sigla))
                   || m_comando.usando(nomeSegundo(FiltroSegundo::Vendedor))
                   || m_comando.usando(nomeSegundo(FiltroSegundo::PreVenda));
    for (const QString& n : m_externas) juncoes = juncoes || m_comando.usando(n);
    const QString base = QStringLiteral("SELECT SUM(CAReceber.Valor) ") + kTabelasTotal;
    if (juncoes || !total.startsWith(base)) return total;
    return kTotalSemJuncoes + total.mid(base.size());
}

void ConsultaCAR::AplicarTotal(db::Query& q) const
{
    m_comando.aplicarTotal(q);
    q.SetFieldType(QStringLiteral("SUM"), db::FieldType::Money);
}

Currency ConsultaCAR::Total(db::Database& banco) const
{
    db::sql::Statement st = db::sql::exec(banco, TextoTotal(), m_comando.valores());
    if (!st->next()) return {};
    return Currency::fromRaw(db::sql::fromDb(m_b, db::FieldType::Money, st->value(0)).toLongLong());
}

Currency TotalMarcado(db::Database& banco)
{
    db::sql::Statement st =
        db::sql::exec(banco, QStringLiteral("SELECT SUM(Valor) FROM CAReceber WHERE Marcar = ?"), {QStringLiteral("T")});
    if (!st->next()) return {};
    return Currency::fromRaw(db::sql::fromDb(banco.backend(), db::FieldType::Money, st->value(0)).toLongLong());
}

bool LocalizarParcial(db::Query& q, const QString& campo, const QString& texto)
{
    try {
        return q.Locate(campo, texto, db::PartialKey);
    } catch (const db::Error&) {
        // A text that cannot be the field's value ("abc" for a date).
        return false;
    }
}

bool LocalizarCheque(db::Query& q, const QString& texto)
{
    return !texto.trimmed().isEmpty() && q.Locate(QStringLiteral("Cheque"), texto.toUpper());
}

bool LocalizarNossoNumero(db::Query& q, const QString& texto)
{
    return !texto.isEmpty() && q.Locate(QStringLiteral("NossoNumero"), texto.toUpper(), db::PartialKey);
}

bool LocalizarCNPJ(db::Database& banco, db::Query& q, const QString& texto)
{
    QString digitos;
    for (QChar c : texto)
        if (c.isDigit()) digitos += c;
    if (digitos.isEmpty()) return false;
    const QString cliente = core::PrimeiroClienteComDigitosCGC(banco, digitos);
    return !cliente.isEmpty() && q.Locate(QStringLiteral("Cliente"), cliente);
}

}
