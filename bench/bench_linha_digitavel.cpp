// Validation of typed digitable lines: the same 100,000 lines (valid ones of
// every bank prefix, factor and amount, written with and without their
// separators, and wrong ones of every kind) read by the system's routine and
// by the routine as it was before it read a line into one buffer (kept below
// as it stood, with the check digits it called). Before anything is timed
// both read the table and a list of edge cases, and must agree on every
// result and every message. The two run in alternating rounds, the first to
// start changing every round, so both see the machine's load alike; each
// round's ratio (previous time / new time) and their median are printed,
// with the load averages.
//
//   bench_linha_digitavel [--rodadas=N] [Google Benchmark options]
#include "bankcollection/CodigoBarras.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QRandomGenerator>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// ---- the routine as it was, with the check digits it called
namespace anterior {

QString Modulo10(const QString& digitos)
{
    int soma = 0, peso = 2;
    for (qsizetype i = digitos.size() - 1; i >= 0; --i) {
        int produto = (digitos[i].unicode() - 48) * peso;
        soma += produto >= 10 ? produto / 10 + produto % 10 : produto;
        peso = peso == 2 ? 1 : 2;
    }
    int r = soma % 10;
    return r == 0 ? QStringLiteral("0") : QString::number(10 - r);
}

int SomaPonderadaModulo11(const QString& digitos, int pesoMaximo)
{
    int soma = 0;
    int peso = 2;
    for (qsizetype i = digitos.size() - 1; i >= 0; --i) {
        soma += (digitos[i].unicode() - 48) * peso;
        peso = (pesoMaximo > 0 && peso == pesoMaximo) ? 2 : peso + 1;
    }
    return soma;
}

QString DigitoPorResto(int resto, QChar r0, QChar r1, QChar r10)
{
    switch (resto) {
    case 0: return QString(r0);
    case 1: return QString(r1);
    case 10: return QString(r10);
    default: return QString(QChar(u'0' + (11 - resto)));
    }
}

QString Modulo11CodigoBarras(const QString& digitos)
{
    return DigitoPorResto(SomaPonderadaModulo11(digitos, 9) % 11, u'1', u'1', u'1');
}

void Falha(QString* erro, const QString& texto)
{
    if (erro) *erro = texto;
}

std::optional<QString> CodigoBarrasDaLinha(const QString& linha, QString* erro)
{
    QString d;
    for (QChar ch : linha) {
        if (ch == u'.' || ch == u' ') continue;
        if (ch < u'0' || ch > u'9') {
            Falha(erro, QStringLiteral("Linha digitável com caractere inválido: %1").arg(linha));
            return std::nullopt;
        }
        d += ch;
    }
    if (d.size() != 47) {
        Falha(erro, QStringLiteral("A linha digitável deve ter 47 dígitos; tem %1.").arg(d.size()));
        return std::nullopt;
    }
    const QString g1 = d.left(9), g2 = d.mid(10, 10), g3 = d.mid(21, 10);
    if (Modulo10(g1) != d.mid(9, 1) || Modulo10(g2) != d.mid(20, 1) || Modulo10(g3) != d.mid(31, 1)) {
        Falha(erro, QStringLiteral("Dígito verificador de campo da linha digitável não confere."));
        return std::nullopt;
    }
    const QString codigo = g1.left(4) + d.mid(32, 1) + d.mid(33, 14) + g1.mid(4) + g2 + g3;
    const QString semDigito = codigo.left(4) + codigo.mid(5);
    if (Modulo11CodigoBarras(semDigito) != codigo.mid(4, 1)) {
        Falha(erro, QStringLiteral("Dígito verificador geral da linha digitável não confere."));
        return std::nullopt;
    }
    return codigo;
}

}

// ---- the lines

constexpr int kLinhas = 100000;

QString digitos(QRandomGenerator& r, int n)
{
    QString s;
    s.reserve(n);
    for (int i = 0; i < n; ++i) s += QChar(u'0' + int(r.bounded(10)));
    return s;
}

// A valid line of a random slip: bank, factor, amount and free field drawn.
QString linhaValida(QRandomGenerator& r)
{
    static const char16_t* const bancos[] = {u"0019", u"2379", u"3419", u"0339", u"1049", u"7569", u"7489",
                                             u"0049", u"4229", u"2459", u"6559", u"0219"};
    const QString prefixo = QString::fromUtf16(bancos[r.bounded(int(std::size(bancos)))]);
    const int fator = 1000 + int(r.bounded(9000));
    const QString valor = r.bounded(10) == 0 ? QStringLiteral("0000000000") : digitos(r, 10);
    const auto codigo = MontarCodigoBarras(prefixo, fator, valor, digitos(r, 25));
    return LinhaDigitavel(*codigo);
}

// One line of each kind in turn: about two thirds valid, written as the
// routine writes them, bare, or with other separators; the rest wrong in
// one way each.
QString linha(QRandomGenerator& r, int i)
{
    QString l = linhaValida(r);
    QString nua = l;
    nua.remove(u'.').remove(u' ');
    switch (i % 15) {
    case 0: case 1: case 2: case 3: return l;
    case 4: case 5: case 6: return nua;
    case 7: {   // separators wherever a clerk put them
        QString s;
        for (QChar c : nua) {
            s += c;
            if (r.bounded(6) == 0) s += r.bounded(2) ? u' ' : u'.';
        }
        return s;
    }
    case 8: case 9: {   // one digit typed wrong: a group's digit or the general one
        const int pos = int(r.bounded(nua.size()));
        nua[pos] = QChar(u'0' + (nua[pos].digitValue() + 1 + int(r.bounded(9))) % 10);
        return nua;
    }
    case 10: return nua.left(int(r.bounded(47)));                    // short, empty included
    case 11: return nua + digitos(r, 1 + int(r.bounded(3)));         // long
    case 12: {                                                        // a character that is no digit
        static const char16_t outros[] = {u'-', u'/', u'x', u'O', u'\t', u',', u'é', u'٣', u'０'};
        l.insert(int(r.bounded(l.size() + 1)), QChar(outros[r.bounded(int(std::size(outros)))]));
        return l;
    }
    case 13: {   // two digits swapped
        const int pos = int(r.bounded(46));
        std::swap(nua[pos], nua[pos + 1]);
        return nua;
    }
    default: return QStringLiteral(" ") + l + QStringLiteral(" .");
    }
}

const std::vector<QString>& tabela()
{
    static const std::vector<QString> t = [] {
        QRandomGenerator r(20240611);
        std::vector<QString> v;
        v.reserve(kLinhas);
        for (int i = 0; i < kLinhas; ++i) v.push_back(linha(r, i));
        return v;
    }();
    return t;
}

// Edge cases beside the table: nothing, separators only, the digits alone
// at their limits, a valid line with a digit changed in every position.
std::vector<QString> casosDeBorda()
{
    std::vector<QString> v = {QString(), QStringLiteral(" "), QStringLiteral("..."), QStringLiteral("0"),
                              QString(47, u'0'), QString(47, u'9'), QString(46, u'1'), QString(48, u'1'),
                              QStringLiteral("00190.00009 02354.187003 00000.001172 1 72470000018172")};
    QRandomGenerator r(7);
    const QString boa = linhaValida(r);
    v.push_back(boa);
    for (qsizetype i = 0; i < boa.size(); ++i) {
        for (int k = 1; k < 10; ++k) {
            QString m = boa;
            if (!m[i].isDigit()) continue;
            m[i] = QChar(u'0' + (m[i].digitValue() + k) % 10);
            v.push_back(m);
        }
    }
    return v;
}

// The two must agree on every line: the bar code, or the message.
bool concordam()
{
    std::vector<QString> todas = tabela();
    const std::vector<QString> borda = casosDeBorda();
    todas.insert(todas.end(), borda.begin(), borda.end());
    std::map<QString, int> porResultado;
    int diferentes = 0;
    for (const QString& l : todas) {
        QString e1 = QStringLiteral("-"), e2 = QStringLiteral("-");
        const auto a = anterior::CodigoBarrasDaLinha(l, &e1);
        const auto b = CodigoBarrasDaLinha(l, &e2);
        if (a != b || e1 != e2) {
            if (++diferentes <= 10)
                std::fprintf(stderr, "diferem em \"%s\": \"%s\" / \"%s\" contra \"%s\" / \"%s\"\n", qPrintable(l),
                             qPrintable(a.value_or(QString())), qPrintable(e1), qPrintable(b.value_or(QString())),
                             qPrintable(e2));
        }
        ++porResultado[b ? QStringLiteral("válida") : e2.section(u':', 0, 0).section(u';', 0, 0)];
    }
    std::fprintf(stderr, "%zu linhas lidas pelas duas rotinas, %d diferenças\n", todas.size(), diferentes);
    for (const auto& [resultado, n] : porResultado) std::fprintf(stderr, "  %6d  %s\n", n, qPrintable(resultado));
    return diferentes == 0;
}

template <std::optional<QString> (*Ler)(const QString&, QString*)>
void BM_Tabela(benchmark::State& state)
{
    const std::vector<QString>& t = tabela();
    for (auto _ : state) {
        int validas = 0;
        QString erro;
        for (const QString& l : t)
            if (Ler(l, &erro)) ++validas;
        benchmark::DoNotOptimize(validas);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(t.size()));
}

QString carga()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(u' ', 0, 2) : QStringLiteral("?");
}

// Prints each round's ratio of the previous routine's time to the new one's.
class Rodadas : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) m_tempos[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::vector<double> razoes;
        for (const auto& [nome, t] : m_tempos) {
            if (nome.rfind("BM_Nova/", 0) != 0) continue;
            const auto a = m_tempos.find("BM_Anterior/" + nome.substr(8));
            if (a == m_tempos.end() || t <= 0) continue;
            razoes.push_back(a->second / t);
            std::printf("rodada %-4s anterior %8.2f ms  nova %8.2f ms  %.2fx\n", nome.substr(8).c_str(), a->second, t,
                        razoes.back());
        }
        if (razoes.empty()) return;
        std::sort(razoes.begin(), razoes.end());
        const size_t n = razoes.size();
        const double mediana = n % 2 ? razoes[n / 2] : (razoes[n / 2 - 1] + razoes[n / 2]) / 2;
        std::printf("mediana das %zu rodadas: %.2fx (de %.2f a %.2f)\n", n, mediana, razoes.front(), razoes.back());
    }

private:
    std::map<std::string, double> m_tempos;
};

}

int main(int argc, char** argv)
{
    int rodadas = 10;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--rodadas=", 10) == 0) {
            rodadas = std::max(1, std::atoi(argv[i] + 10));
            std::copy(argv + i + 1, argv + argc, argv + i);
            --argc;
            --i;
        }
    if (!concordam()) return 1;
    benchmark::Initialize(&argc, argv);
    // Run in the order registered: the first to start changes every round.
    for (int k = 1; k <= rodadas; ++k) {
        char rodada[16];
        std::snprintf(rodada, sizeof rodada, "%02d", k);
        const std::string n = rodada;
        const auto anterior = [&] {
            benchmark::RegisterBenchmark(("BM_Anterior/" + n).c_str(), BM_Tabela<anterior::CodigoBarrasDaLinha>)
                ->Unit(benchmark::kMillisecond);
        };
        const auto nova = [&] {
            benchmark::RegisterBenchmark(("BM_Nova/" + n).c_str(), BM_Tabela<CodigoBarrasDaLinha>)->Unit(benchmark::kMillisecond);
        };
        if (k % 2) {
            anterior();
            nova();
        } else {
            nova();
            anterior();
        }
    }
    std::printf("carga no início: %s\n", qPrintable(carga()));
    Rodadas relatorio;
    benchmark::RunSpecifiedBenchmarks(&relatorio);
    std::printf("carga no fim: %s\n", qPrintable(carga()));
    benchmark::Shutdown();
    return 0;
}
