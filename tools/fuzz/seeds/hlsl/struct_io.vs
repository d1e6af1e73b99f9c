float4x4 WorldViewProj;
struct VS_OUT { float4 pos : POSITION; float2 uv : TEXCOORD0; float4 col : COLOR0; float size : PSIZE; };
VS_OUT Main(float4 p : POSITION, float3 n : NORMAL, float2 uv : TEXCOORD0)
{
    VS_OUT o;
    o.pos = mul(p, WorldViewProj);
    o.uv = uv;
    o.col = float4(saturate(dot(n, float3(0, 1, 0))).xxx, 1);
    o.size = 4;
    return o;
}
