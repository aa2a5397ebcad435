// Slips drawn by the slip layout and written to PDF, one file a slip as the
// slip e-mail writes them (500 slips, target 200 ms a slip), and the
// condensed text duplicata over 5,000 titles to a file (target 2 s).
//
// Floors: the same texts and bars of a slip drawn straight onto a
// QPdfWriter with QPainter (BM_PisoBoletoQPainter), and the same duplicata
// bytes written to a file with plain writes, a line at a time
// (BM_PisoDuplicataArquivo). Compare each with its floor; items_per_second
// is slips (or titles) a second.
#include "bankcollection/Boleto.h"
#include "bankcollection/DuplicatasTexto.h"
#include "bankcollection/URel_Boleto.h"
#include "core/ImpressaoTexto.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Two pairs of benchmarks each set a real output path against a bare one: slips laid out by
// TFRel_Boleto against direct QPainter calls, and DuplicataNF11 against raw file writes. The
// floors take their content from the real code before timing starts, by collecting the elements of
// prepared slips and by reading back a duplicata file already written. The timed loops of the
// floors therefore only draw or write. All files go to temporary directories that vanish when the
// benchmark function returns.
constexpr int Boletos = 500;
constexpr int Titulos = 5000;

// The number and the amount change with i, so no two slips share a bar code. Slip 499 has NN 500
// and is worth 10,000 + 499 * 37 = 28,463 cents, that is 284.63.
DadosBoleto slipBench(int i)
{
    ContaCobranca c;
    c.Operacao = QStringLiteral("05");
    c.Descricao = QStringLiteral("Banco do Brasil");
    c.Agencia = QStringLiteral("2145");
    c.CC = QStringLiteral("5451442");
    c.Convenio = QStringLiteral("2354187");
    c.Carteira = QStringLiteral("17");
    c.PreImpresso = QStringLiteral("F");
    c.NN = 1 + i;
    return MontarBoleto(c, {QString(), QString(), QDate(2026, 12, 1), QDate(2027, 1, 10)},
                        Currency::fromCents(10000 + i * 37), QDate(2027, 1, 10));
}

// Shared by the benchmark and its floor, so both draw the same slip for the same i. The captions
// are set after Preencher, so that these texts are the ones that stay. Where a text holds %1
// twice, a single arg fills both: slip 7 reads "7 Cliente 7 Transportes Ltda".
void preencherBench(TFRel_Boleto& r, const DadosBoleto& d, int i)
{
    r.Preencher(d);
    const auto set = [&](const char* nome, const QString& t) { r.Rotulo(QString::fromLatin1(nome)).caption = t; };
    set("qrlCedente", QStringLiteral("Transportadora Exemplo Ltda - 98.765.432/0001-10"));
    set("qrlCedente1", QStringLiteral("Transportadora Exemplo Ltda - 98.765.432/0001-10"));
    set("QRLEnderecoCedente", QStringLiteral("Rua das Acácias, 45 - Centro - Campinas - SP - 13010-000"));
    set("qrlCodCedente", QStringLiteral("2145/5451442"));
    set("qrlSacado", QStringLiteral("Cliente %1 Transportes Ltda       CNPJ: 12.345.678/0001-90").arg(i));
    set("qrlSacado1", QStringLiteral("%1 Cliente %1 Transportes Ltda CNPJ: 12.345.678/0001-90").arg(i));
    set("qrlVenc", QStringLiteral("10/01/2027"));
    set("qrlNumDoc", QStringLiteral("%1-01").arg(100000 + i));
    set("qrlValor", QStringLiteral("%1,00").arg(100 + i));
    set("qrlDtEmissao", QStringLiteral("01/12/2026"));
    set("QRLProcessamento1", QStringLiteral("01/12/2026"));
    set("QRLCarteira1", QStringLiteral("17"));
    set("QRLMensagem01A", QStringLiteral("Pagável em qualquer banco até o vencimento"));
    r.DefinirLinhas(QStringLiteral("qrmInstrucoes"), {QStringLiteral("Apos o vencimento cobrar R$ 0,10 ao dia"),
                                                      QStringLiteral("Não receber após 30 dias")});
    r.DefinirLinhas(QStringLiteral("qrmEndereco"), {QStringLiteral("Rua da Cobrança, 10"),
                                                    QStringLiteral("30140-000   Savassi   Belo Horizonte   MG   ")});
}

void BM_BoletoLeiautePdf(benchmark::State& state)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        for (int i = 0; i < Boletos; ++i) {
            // A new report object for each slip puts the cost of building the layout into the
            // measured time.
            TFRel_Boleto r;
            preencherBench(r, slipBench(i), i);
            // The names repeat after ten slips, so 500 slips leave at most ten files on disk, each
            // one overwritten many times.
            if (!r.ExportarPdf(dir.filePath(QStringLiteral("b%1.pdf").arg(i % 10)))) state.SkipWithError("pdf");
        }
    }
    // One iteration handles all 500 slips, so the count is multiplied to give a rate per slip.
    state.SetItemsProcessed(state.iterations() * Boletos);
}

// The texts (with their boxes) and the bar modules of one prepared slip.
struct DesenhoPiso {
    // Boxes are kept in the layout's own unit, millimetres, and scaled to dots only when drawn.
    std::vector<std::pair<QRectF, QString>> textos;
    // Boxes of the elements that have no text at all, drawn as plain rectangles.
    std::vector<QRectF> linhas;
    // One flag per bar code module from left to right; true means a dark one.
    std::vector<bool> barras;
};

void BM_PisoBoletoQPainter(benchmark::State& state)
{
    QTemporaryDir dir;
    std::vector<DesenhoPiso> slips;
    for (int i = 0; i < Boletos; ++i) {
        TFRel_Boleto r;
        preencherBench(r, slipBench(i), i);
        // The report is prepared before its elements and bar code are read.
        r.prepare();
        DesenhoPiso d;
        for (const auto& e : r.elements(0)) {
            // There are three cases: an element with text goes to textos, one whose text is empty
            // is dropped, and one that returns no text value at all counts as a rectangle.
            if (auto t = e->text(report::PageInfo{}); t && !t->isEmpty())
                d.textos.emplace_back(e->rect, *t);
            else if (!t)
                d.linhas.push_back(e->rect);
        }
        d.barras = r.QRBarcode().desenho().barras;
        slips.push_back(std::move(d));
    }
    // One font serves every text, so the floor spends nothing on choosing fonts per element.
    const QFont fonte = report::fontePadrao(8);
    for (auto _ : state) {
        for (int i = 0; i < Boletos; ++i) {
            const DesenhoPiso& d = slips[size_t(i)];
            QPdfWriter w(dir.filePath(QStringLiteral("p%1.pdf").arg(i % 10)));
            // Page size and resolution are set before the painter starts, so that the first page
            // already has them.
            w.setPageSize(QPageSize(QPageSize::A4));
            w.setResolution(300);
            QPainter p(&w);
            // Dots per millimetre at 300 dpi: 300 / 25.4 is about 11.81, so the 210 mm width of an
            // A4 page is about 2,480 dots.
            const double k = 300 / 25.4;
            p.setFont(fonte);
            for (const QRectF& l : d.linhas)
                p.drawRect(QRectF(l.left() * k, l.top() * k, l.width() * k, l.height() * k));
            for (const auto& [rect, texto] : d.textos)
                p.drawText(QRectF(rect.left() * k, rect.top() * k, rect.width() * k, rect.height() * k), texto);
            // The bar code is placed by hand: its modules are report::px(1) wide and start at
            // report::px(16) from the left, all scaled by k.
            const double modulo = report::px(1) * k, topo = report::px(1029) * k, x0 = report::px(16) * k;
            // Module j starts at x0 + j * modulo. Light modules only advance the position, and
            // neighbouring dark ones are filled one by one.
            for (size_t j = 0; j < d.barras.size(); ++j)
                if (d.barras[j]) p.fillRect(QRectF(x0 + double(j) * modulo, topo, modulo, report::px(52) * k), Qt::black);
            // Ending the painter completes the PDF, so that work is counted in the floor as well.
            p.end();
        }
    }
    state.SetItemsProcessed(state.iterations() * Boletos);
}

QList<TituloReceber> titulosBench()
{
    QList<TituloReceber> l;
    for (int i = 0; i < Titulos; ++i) {
        TituloReceber t;
        // Three instalments share a number: rows 0 to 2 give 200000-1 to 200000-3 and row 3 gives
        // 200001-1.
        t.Documento = QStringLiteral("%1-%2").arg(200000 + i / 3).arg(i % 3 + 1);
        t.Emissao = QDate(2026, 1, 1).addDays(i % 300);
        t.Vencimento = t.Emissao.addDays(30);
        t.Valor = Currency::fromCents(12345 + i * 101);
        // Padded with zeros to five digits, so row 42 becomes client 00042.
        t.Cliente = QStringLiteral("%1").arg(i % 5000, 5, 10, QLatin1Char('0'));
        // The accented letters make the conversion to Windows-1252 part of the work measured.
        t.Nome = QStringLiteral("Cliente Açúcar %1 Comércio Ltda").arg(i % 5000);
        t.Endereco = QStringLiteral("Rua São João, %1").arg(i);
        t.Bairro = QStringLiteral("Centro Histórico");
        t.Cidade = QStringLiteral("São José dos Campos");
        t.UF = QStringLiteral("SP");
        t.CEP = QStringLiteral("12245-000");
        t.CGC = QStringLiteral("12.345.678/0001-90");
        t.Inscricao = QStringLiteral("123.456.789.110");
        l << t;
    }
    return l;
}

void BM_DuplicataNF11Arquivo(benchmark::State& state)
{
    const QList<TituloReceber> l = titulosBench();
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("nf11.prn"));
    for (auto _ : state) {
        // The lambda produces the text while the helper owns the file; a false result marks the
        // benchmark as failed.
        if (!ImprimirTextoWindows1252(arquivo, nullptr,
                                      [&](ImpressaoTexto& s) { DuplicataNF11(s, l, 0, QStringLiteral("Campinas")); }))
            state.SkipWithError("impressão");
    }
    state.SetItemsProcessed(state.iterations() * Titulos);
}

void BM_PisoDuplicataArquivo(benchmark::State& state)
{
    const QList<TituloReceber> l = titulosBench();
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("piso.prn"));
    // The real duplicata is written once, outside the timed loop, to supply the floor's content.
    ImprimirTextoWindows1252(arquivo, nullptr, [&](ImpressaoTexto& s) { DuplicataNF11(s, l, 0, QStringLiteral("Campinas")); });
    QFile f(arquivo);
    f.open(QIODevice::ReadOnly);
    QList<QByteArray> linhas = f.readAll().split('\n');
    f.close();
    // The newline that split removed is put back here, because adding it inside the loop would
    // charge string work to the floor.
    for (QByteArray& linha : linhas) linha += '\n';
    for (auto _ : state) {
        // One unbuffered write a line, as each line goes to the port at once.
        QFile saida(dir.filePath(QStringLiteral("saida.prn")));
        saida.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        for (const QByteArray& linha : linhas) saida.write(linha);
        saida.close();
    }
    state.SetItemsProcessed(state.iterations() * Titulos);
}

}

// A single iteration already covers 500 slips. The time shown is for all of them, so the target of
// 200 ms a slip corresponds to 100,000 ms here.
BENCHMARK(BM_PisoBoletoQPainter)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BoletoLeiautePdf)->Unit(benchmark::kMillisecond)->Iterations(1);
// The duplicata runs are short, so they repeat until at least one second has been measured.
BENCHMARK(BM_PisoDuplicataArquivo)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_DuplicataNF11Arquivo)->Unit(benchmark::kMillisecond)->MinTime(1);

int main(int argc, char** argv)
{
    // QApplication picks its platform plugin when constructed, so the variable must be set first.
    // The offscreen default lets the run work without a display, and a value already set by the
    // user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
