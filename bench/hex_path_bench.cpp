// Hex path search speed on the stress world (1024 x 512 hexes): searchHexPath over a fixed
// set of 1,000 random reachable queries, and, when Boost Graph is present, its A* search on
// the same hex graph (32-bit vertex and edge indices) with the same step prices, the same
// hex-distance heuristic and a reset of only what a query touched. Both sides run every query
// of the set in each iteration and end a query when its goal is taken from the open list. The
// route quality counters (mean route length, how often our route costs more than the optimal
// one or stops short of the goal at the search's iteration limit) come from one pass over the
// queries.
#include <benchmark/benchmark.h>

#include <climits>
#include <cstdio>
#include <functional>
#include <memory>
#include <queue>
#include <vector>

#include "world/dataload.h"
#include "core/textdb.h"
#include "world/world.h"
#include "military/hex_path.h"
#include "platform/files.h"
#include "platform/floatmode.h"
#include "world/game_options.h"
#include "bench/stress_map.h"

#ifdef DUNMARK_HAVE_BOOST_GRAPH
#include <boost/graph/astar_search.hpp>
#include <boost/graph/compressed_sparse_row_graph.hpp>
#endif

namespace {

struct Query {
    uint32_t start, goal;
};

struct StressMap {
    World world;
    std::vector<Query> queries;
    // The hex graph: edges in both directions with the search's step price as weight.
    std::vector<uint32_t> edgeFrom, edgeTo;
    std::vector<int> weight;
    int minWeight = 0;
};

uint32_t indexOf(const World& w, uint32_t hex) { return uint32_t(packedHexY(hex)) * uint32_t(w.header.width) + uint32_t(packedHexX(hex)); }
uint32_t hexOf(const World& w, uint32_t index) { return packHex(int(index % uint32_t(w.header.width)), int(index / uint32_t(w.header.width))); }

void landSearch(HexSearchContext& ctx, const StressMap& m, const Query& q)
{
    ctx.start = q.start;
    ctx.goal = q.goal;
    ctx.moveClass = 0;
    ctx.useTerrainCap = 0;
    ctx.ownerPenaltyWeight = 0;
    ctx.entryMask = nullptr;
    ctx.distanceWeight = m.minWeight;
    ctx.moverRegion = 0;
    ctx.resultFlags = 0;
}

StressMap& stressMap()
{
    static StressMap* map = [] {
        auto* m = new StressMap;
        World& w = m->world;
        const worldgen::Params p = bench::buildStressMap(w, "hex_path_bench");
        prepareHexSearch(w, hexSearchContext());

        // The graph, with the prices the search uses for foot soldiers.
        HexSearchContext probe;
        probe.moveClass = 0;
        m->minWeight = 1 << 30;
        for (uint32_t i = 0; i < w.hexes.size(); ++i) {
            const uint32_t a = hexOf(w, i);
            for (int d = 0; d < 6; ++d) {
                const uint32_t b = neighbourHex(w, a, d);
                if (b == 0 || a == 0)
                    continue;
                const int price = hexStepPrice(w, probe, a, b, d);
                if (price == 0)
                    continue;
                m->edgeFrom.push_back(i);
                m->edgeTo.push_back(indexOf(w, b));
                m->weight.push_back(price);
                m->minWeight = std::min(m->minWeight, price);
            }
        }
        // Components, so that every query is reachable.
        std::vector<uint32_t> first(w.hexes.size() + 1, 0);
        for (uint32_t from : m->edgeFrom)
            ++first[from + 1];
        for (size_t i = 1; i < first.size(); ++i)
            first[i] += first[i - 1];
        std::vector<int32_t> component(w.hexes.size(), -1);
        int components = 0;
        for (uint32_t s = 0; s < w.hexes.size(); ++s) {
            if (component[s] >= 0 || first[s] == first[s + 1])
                continue;
            std::queue<uint32_t> open;
            open.push(s);
            component[s] = components;
            while (!open.empty()) {
                const uint32_t at = open.front();
                open.pop();
                for (uint32_t e = first[at]; e < first[at + 1]; ++e)
                    if (component[m->edgeTo[e]] < 0) {
                        component[m->edgeTo[e]] = components;
                        open.push(m->edgeTo[e]);
                    }
            }
            ++components;
        }
        worldgen::Rng rng(2031);
        while (m->queries.size() < 1000) {
            const uint32_t s = uint32_t(rng.below(uint32_t(w.hexes.size())));
            const int sx = int(s % uint32_t(p.width)), sy = int(s / uint32_t(p.width));
            const int gx = (sx + rng.range(-100, 100) + p.width) % p.width;
            const int gy = sy + rng.range(-60, 60);
            if (gy < 0 || gy >= p.height || (gx == 0 && gy == 0) || (sx == 0 && sy == 0))
                continue;
            const uint32_t gi = uint32_t(gy * p.width + gx);
            if (component[s] < 0 || component[s] != component[gi] || s == gi)
                continue;
            m->queries.push_back({hexOf(w, s), hexOf(w, gi)});
        }
        return m;
    }();
    return *map;
}

// The price of the search's result walked from the start, and its length; reached tells
// whether it ends on the goal.
int routePrice(World& w, const HexSearchContext& ctx, int& length, bool& reached)
{
    const bool backward = ctx.resultFlags & 0x02;
    uint32_t at = ctx.start;
    int price = 0;
    length = 0;
    for (int i = 0; i < ctx.stepCount; ++i) {
        int d = ctx.steps[backward ? ctx.stepCount - 1 - i : i] & 7;
        if (backward && d < 6)
            d = 5 - d;
        if (d >= 6)
            break;
        const uint32_t next = neighbourHex(w, at, d);
        price += hexStepPrice(w, ctx, at, next, d);
        at = next;
        ++length;
    }
    reached = at == ctx.goal;
    return price;
}

// One iteration is the whole set of queries; items are queries.
void BM_SearchHexPath(benchmark::State& state)
{
    StressMap& m = stressMap();
    HexSearchContext& ctx = hexSearchContext();
    for (auto _ : state)
        for (const Query& q : m.queries) {
            landSearch(ctx, m, q);
            benchmark::DoNotOptimize(searchHexPath(m.world, ctx));
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(m.queries.size()));
}
BENCHMARK(BM_SearchHexPath)->Unit(benchmark::kMillisecond);

#ifdef DUNMARK_HAVE_BOOST_GRAPH
using Graph = boost::compressed_sparse_row_graph<boost::directedS, boost::no_property,
                                                 boost::property<boost::edge_weight_t, int>, boost::no_property,
                                                 uint32_t, uint32_t>;

Graph& boostGraph()
{
    static Graph* graph = [] {
        StressMap& m = stressMap();
        std::vector<std::pair<uint32_t, uint32_t>> edges(m.edgeFrom.size());
        for (size_t i = 0; i < edges.size(); ++i)
            edges[i] = {m.edgeFrom[i], m.edgeTo[i]};
        return new Graph(boost::edges_are_unsorted_multi_pass, edges.begin(), edges.end(), m.weight.begin(),
                         m.world.hexes.size());
    }();
    return *graph;
}

struct HexHeuristic : boost::astar_heuristic<Graph, int> {
    HexHeuristic(const World& w, uint32_t goal, int weight) : world(&w), goal(goal), weight(weight) {}
    int operator()(Graph::vertex_descriptor v) const
    {
        return weight * hexDistanceEstimate(*world, hexOf(*world, uint32_t(v)), goal);
    }
    const World* world;
    uint32_t goal;
    int weight;
};

// Boost's A* with the work ours does: the maps are set once for every vertex and afterwards
// put back only where a query touched them (ours clears one 2-byte cost per hex), the
// heap's position map is kept between queries, and the search ends when the goal is taken
// from the queue: the queue then reads as empty (no exception, no draining of what is left).
struct BoostSearch {
    using Vertex = Graph::vertex_descriptor;
    using IndexMap = boost::property_map<Graph, boost::vertex_index_t>::type;
    using IntMap = boost::iterator_property_map<std::vector<int>::iterator, IndexMap>;
    using ParentMap = boost::iterator_property_map<std::vector<Vertex>::iterator, IndexMap>;
    using ColorMap = boost::iterator_property_map<std::vector<boost::default_color_type>::iterator, IndexMap>;
    using HeapIndexMap = boost::iterator_property_map<std::vector<size_t>::iterator, IndexMap>;
    using Heap = boost::d_ary_heap_indirect<Vertex, 4, HeapIndexMap, IntMap, std::less<int>>;

    // The heap, empty to the search's loop once the goal has been taken from it.
    struct Queue {
        Heap heap;
        bool& done;
        bool empty() const { return done || heap.empty(); }
        const Vertex& top() const { return heap.top(); }
        void pop() { heap.pop(); }
        void push(Vertex v) { heap.push(v); }
        void update(Vertex v) { heap.update(v); }
    };

    struct Visitor : boost::default_astar_visitor {
        Visitor(BoostSearch& s, Vertex goal) : search(&s), goal(goal) {}
        void discover_vertex(Vertex v, const Graph&) const { search->touched.push_back(v); }
        void examine_vertex(Vertex v, const Graph&) const
        {
            if (v == goal)
                search->done = true;
        }
        BoostSearch* search;
        Vertex goal;
    };

    explicit BoostSearch(Graph& g)
        : graph(g), distance(num_vertices(g), INT_MAX), cost(num_vertices(g), INT_MAX),
          parent(num_vertices(g)), color(num_vertices(g), boost::white_color), heapIndex(num_vertices(g), 0)
    {
        for (Vertex v = 0; v < parent.size(); ++v)
            parent[v] = v;
    }

    // The optimal price of a query.
    int run(const StressMap& m, const Query& q)
    {
        const Vertex s = indexOf(m.world, q.start), t = indexOf(m.world, q.goal);
        const IndexMap index = get(boost::vertex_index, graph);
        IntMap d(distance.begin(), index), c(cost.begin(), index);
        ParentMap p(parent.begin(), index);
        ColorMap k(color.begin(), index);
        HeapIndexMap h(heapIndex.begin(), index);
        const HexHeuristic heuristic(m.world, q.goal, m.minWeight);
        done = false;
        d[s] = 0;
        c[s] = heuristic(s);
        Queue queue{Heap(c, h, std::less<int>()), done};
        boost::detail::astar_bfs_visitor<HexHeuristic, Visitor, Queue, ParentMap, IntMap, IntMap,
                                         boost::property_map<Graph, boost::edge_weight_t>::type, ColorMap,
                                         std::plus<int>, std::less<int>>
            visitor(heuristic, Visitor(*this, t), queue, p, c, d, get(boost::edge_weight, graph), k, std::plus<int>(),
                    std::less<int>(), 0);
        boost::breadth_first_visit(graph, s, queue, visitor, k);
        const int price = distance[t];
        // Back to the state before the query, only where it changed.
        for (const Vertex v : touched) {
            distance[v] = cost[v] = INT_MAX;
            parent[v] = v;
            color[v] = boost::white_color;
        }
        touched.clear();
        return price;
    }

    Graph& graph;
    bool done = false;
    std::vector<int> distance, cost;
    std::vector<Vertex> parent;
    std::vector<boost::default_color_type> color;
    std::vector<size_t> heapIndex;
    std::vector<Vertex> touched;
};

void BM_BoostAstar(benchmark::State& state)
{
    StressMap& m = stressMap();
    BoostSearch search(boostGraph());
    for (auto _ : state)
        for (const Query& q : m.queries)
            benchmark::DoNotOptimize(search.run(m, q));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(m.queries.size()));
}
BENCHMARK(BM_BoostAstar)->Unit(benchmark::kMillisecond);

// Route quality against the optimal prices, once.
void BM_RouteQuality(benchmark::State& state)
{
    StressMap& m = stressMap();
    BoostSearch search(boostGraph());
    HexSearchContext& ctx = hexSearchContext();
    int over = 0, missed = 0;
    int64_t lengths = 0, ours = 0, optimal = 0;
    for (auto _ : state) {
        over = missed = 0;
        lengths = ours = optimal = 0;
        for (const Query& q : m.queries) {
            landSearch(ctx, m, q);
            searchHexPath(m.world, ctx);
            int length = 0;
            bool reached = false;
            const int price = routePrice(m.world, ctx, length, reached);
            const int best = search.run(m, q);
            lengths += length;
            if (!reached)
                ++missed;
            else {
                ours += price;
                optimal += best;
                if (price > best)
                    ++over;
            }
        }
    }
    state.counters["mean_route_hexes"] = double(lengths) / double(m.queries.size());
    state.counters["over_optimal_pct"] = 100.0 * over / double(m.queries.size());
    state.counters["goal_not_reached_pct"] = 100.0 * missed / double(m.queries.size());
    state.counters["price_ratio"] = optimal ? double(ours) / double(optimal) : 0.0;
}
BENCHMARK(BM_RouteQuality)->Iterations(1)->Unit(benchmark::kMillisecond);
#endif

} // namespace
